#pragma once

// Small helpers of the catalogue benchmarks: timing, synthetic trees and the result line.

#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <ctime>
#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace orvane::bench {

inline double seconds_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process (all threads), in seconds: on a machine shared with other work
// it shows what the operation itself costs.
inline double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Best of `runs` timings: the figure least disturbed by other work on the machine.
inline double best_of(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, seconds_of(work));
    return best;
}

inline QByteArray read_all(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return file.readAll();
}

// `files` copies of `contents` spread over folders of `per_folder` files under `root`.
inline void make_tree(const QString& root, int files, int per_folder, const QByteArray& contents) {
    for (int i = 0; i < files; ++i) {
        const QString folder =
            QString("%1/pasta%2").arg(root).arg(i / per_folder, 4, 10, QChar('0'));
        if (i % per_folder == 0) QDir().mkpath(folder);
        QFile file(QString("%1/IMG_%2.jpg").arg(folder).arg(i, 6, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(2);
        }
    }
}

// Processor time used so far by finished child processes, in seconds.
inline double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs a shell command with its output thrown away; returns the seconds it took.
inline double time_command(const QString& command) {
    double elapsed = 0;
    int status = 0;
    elapsed = seconds_of([&] {
        status = QProcess::execute("/bin/sh", {"-c", command + " > /dev/null"});
    });
    if (status != 0) {
        std::fprintf(stderr, "command failed (%d): %s\n", status, qPrintable(command));
        std::exit(2);
    }
    return elapsed;
}

inline void line(const char* figure, const QString& ours, const QString& anchor, const char* target,
                 bool met) {
    std::printf("%-44s ours: %-28s anchor: %-36s target: %-20s %s\n", figure, qPrintable(ours),
                qPrintable(anchor), target, met ? "MET" : "NOT MET");
    std::fflush(stdout);
}

}  // namespace orvane::bench
