/*
 * Runs the headless self-test. Each entry of a folder goes through the codec module and gets one
 * report line; then the window stage runs, the update-channel stage runs when asked for, and a
 * failure count closes the report. selftest sets up the offscreen platform, the output stream and
 * the QApplication before calling run_selftest, and turns any exception into one described line
 * and exit code 1.
 */
#include "app/self_test.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include "app/update_channel_stage.h"
#include "app/window_stage.h"
#include "base/data_dir.h"
#include "base/unhandled_failure.h"
#include "base/version.h"
#include "decoders/codec_module.h"

namespace orvane::app {
namespace {

// Flushes after each write so every line reaches the stream at once, even when a later stage
// throws.
void write(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
}

bool has_standard_output() {
    struct stat info;
    // fstat on descriptor 1 fails only when standard output is closed; a stream redirected to a
    // file or pipe still counts as present.
    return fstat(1, &info) == 0;
}

// Entry names in plain code-point order, case-sensitive.
QStringList sorted_entries(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists()) throw std::runtime_error("pasta não encontrada: " + folder.toStdString());
    if (!info.isDir()) throw std::runtime_error("não é uma pasta: " + folder.toStdString());
    QDir dir(folder);
    if (!info.isReadable())
        throw std::runtime_error("sem permissão para ler: " + folder.toStdString());
    QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // Comparing UTF-32 strings orders by code point. QString compares UTF-16 units, which would
    // put characters above U+FFFF (surrogates from 0xD800) before those from U+E000 to U+FFFF.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.toStdU32String() < b.toStdU32String();
    });
    return names;
}

}  // namespace

QString report_line(bool ok, const QString& name, const QString& format, int width, int height,
                    qint64 load_ms) {
    // QString widths count UTF-16 units; pad by code points so that every character counts once.
    auto pad = [](const QString& text, int width) {
        // Example: a name holding one emoji has QString length 2 but one code point, so padding to
        // 22 adds 21 spaces, not 20.
        const int length = static_cast<int>(text.toStdU32String().size());
        return length >= width ? text : text + QString(width - length, QLatin1Char(' '));
    };
    return (ok ? QStringLiteral("OK   ") : QStringLiteral("FALHA")) + QLatin1Char(' ') +
           pad(name, 22) + QLatin1Char(' ') + pad(format, 24) + QLatin1Char(' ') +
           QString::number(width) + QLatin1Char('x') + QString::number(height) + QLatin1Char(' ') +
           QString::number(load_ms) + QStringLiteral("ms");
}

int run_selftest(const QStringList& paths, std::FILE* out, bool network) {
    // Only the first path is used; an empty list tests the working directory.
    const QString folder = paths.isEmpty() ? QStringLiteral(".") : paths.first();
    const QStringList names = sorted_entries(folder);
    int failures = 0;
    for (const QString& name : names) {
        const decoders::Decoded record =
            decoders::codec_module().decode(QDir(folder).filePath(name), {});
        const bool ok = record.ok();
        if (!ok) ++failures;
        // A failed decode reports an empty format, 0x0 and 0ms, so every line keeps the same
        // shape.
        write(out, report_line(ok, name, ok ? record.format_name : QString(), ok ? record.width : 0,
                               ok ? record.height : 0, ok ? record.load_ms : 0) +
                       QLatin1Char('\n'));
    }
    check_window_and_library(out, folder);
    // No socket is opened unless the network stage was asked for.
    if (network) check_update_channel(out, QUrl(QString::fromUtf8(UPDATE_URL)));
    write(out, QStringLiteral("falhas: %1\n").arg(failures));
    return failures > 0 ? 1 : 0;
}

int selftest(int argc, char** argv, const QStringList& paths) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::FILE* out = stdout;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> report(nullptr, &std::fclose);
    try {
        // Without standard output the report goes to the data directory.
        if (!has_standard_output()) {
            const QString name = QDir(data_dir()).filePath(QStringLiteral("autoteste.txt"));
            report.reset(std::fopen(QFile::encodeName(name).constData(), "w"));
            if (!report)
                throw std::runtime_error("não foi possível criar o relatório " +
                                         name.toStdString() + ": " + std::strerror(errno));
            out = report.get();
        }
        // QApplication gets at most the program name, so flags such as --selftest-network never
        // reach Qt's own argument parsing; they are read from the untouched argv below.
        int app_argc = std::min(argc, 1);
        QApplication app(app_argc, argv);
        bool network = false;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "--selftest-network") == 0) network = true;
        return run_selftest(paths, out, network);
    } catch (...) {
        // Standard error when there is neither standard output nor a report to hold it.
        const bool nowhere = out == stdout && !has_standard_output();
        write(nowhere ? stderr : out,
              describe_failure(std::current_exception()) + QLatin1Char('\n'));
        return 1;
    }
}

}  // namespace orvane::app
