// The baseline: a bare QPlainTextEdit showing a log with one setPlainText, until the loop idles.
//   bare-widget LOG         (LOG in UTF-8, e.g. zentrivox-cli's output for the same netlist)
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>

#include "idle.hpp"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare-widget LOG\n");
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
    const auto start = std::chrono::steady_clock::now();
    memo.setPlainText(text);
    zentrivox::bench::runUntilIdle();
    zentrivox::bench::report("bare", std::chrono::steady_clock::now() - start);
    return 0;
}
