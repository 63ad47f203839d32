// The baseline: a bare QPlainTextEdit showing a log with one setPlainText, until the loop idles;
// with a count, the log appended that many times in a row, each append's span reported.
//   bare-widget LOG [COUNT]      (LOG in UTF-8, e.g. zentrivox-cli's output for the same netlist)
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "idle.hpp"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int count = argc == 3 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || count < 1) {
        std::fprintf(stderr, "usage: bare-widget LOG [COUNT]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bare-widget: cannot read %s\n", argv[1]);
        return 1;
    }
    // The same look as the window's log, so both lay out and paint the same.
    QPlainTextEdit memo;
    QFont font("Courier New");
    font.setPixelSize(11);
    font.setStyleHint(QFont::TypeWriter);
    memo.setFont(font);
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    memo.resize(696, 480);
    memo.show();
    zentrivox::bench::runUntilIdle();

    // The text is ready before the clock starts: the window's analysis is what it is compared to.
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (count == 1) {
        const auto start = std::chrono::steady_clock::now();
        memo.setPlainText(text);
        zentrivox::bench::runUntilIdle();
        zentrivox::bench::report("bare", std::chrono::steady_clock::now() - start);
        return 0;
    }
    // What the widget itself does as its text grows: the toolkit's part of any slowing down.
    memo.document()->setUndoRedoEnabled(false);
    for (int run = 1; run <= count; ++run) {
        const auto start = std::chrono::steady_clock::now();
        memo.appendPlainText(text);
        zentrivox::bench::runUntilIdle();
        zentrivox::bench::reportRun("bare-run", run, std::chrono::steady_clock::now() - start);
    }
    return 0;
}
