// What both window benchmarks share: waiting for the event loop to go idle, and the figures.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zentrivox::bench {

// Runs the event loop until it is about to wait for new events: every posted event, layout and
// paint that the last change caused has been handled by then.
inline void runUntilIdle() {
    QEventLoop loop;
    auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    const QMetaObject::Connection idle =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop,
                         &QEventLoop::quit, Qt::DirectConnection);
    loop.exec();
    QObject::disconnect(idle);
}

inline long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The memory resident now, in kB.
inline long residentKilobytes() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Opens the file named by WINDOW_BENCH_REPORT to append to, or nothing (standard error then).
inline std::FILE* openReport() {
    const char* path = std::getenv("WINDOW_BENCH_REPORT");
    return path && *path ? std::fopen(path, "a") : nullptr;
}

// One line of figures, appended to the file named by WINDOW_BENCH_REPORT (as
// bench/window-goal.sh collects them across runs), or written to standard error.
inline void report(const char* what, std::chrono::steady_clock::duration elapsed) {
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    std::FILE* out = openReport();
    std::fprintf(out ? out : stderr, "%s shown_ms=%.1f peak_rss_kb=%ld\n", what, ms,
                 peakResidentKilobytes());
    if (out) std::fclose(out);
}

// The figures of one analysis of several in a row: its span and what stays resident after it.
inline void reportRun(const char* what, int run, std::chrono::steady_clock::duration elapsed) {
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    std::FILE* out = openReport();
    std::fprintf(out ? out : stderr, "%s n=%d shown_ms=%.1f rss_kb=%ld\n", what, run, ms,
                 residentKilobytes());
    if (out) std::fclose(out);
}

}  // namespace zentrivox::bench
