// Decode time per format family of the codec loaders, beside `vips copy` of the same file where
// libvips reads it. Files: the codec fixtures, plus the shared sample corpus when present.
// Usage: bench_codec_decode [runs] [family ...]   (families: exr hdr jxr jls dds psd psb kra ...)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "decoders/decode.h"
#include "decoders/format_registry.h"

using namespace orvane::decoders;
using Clock = std::chrono::steady_clock;

namespace {

// Sorts a copy and takes the element at size/2, so an even count gives the upper of the two middle
// values: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and yields 3. An empty list yields 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds of one `vips copy` of the file into a .v file, or a negative value when vips
// cannot read it.
double vips_copy_ms(const QString& path, const QString& out) {
    // The clock starts before the process is launched, so start-up is counted. A run that passes
    // the 120 s timeout, crashes or exits non-zero gives -1.
    const auto start = Clock::now();
    QProcess p;
    p.start(QStringLiteral("vips"), {QStringLiteral("copy"), path, out});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    initialize_decoders();
    // A missing, zero or non-numeric argument still gives at least one run, because atoi returns 0
    // and max lifts it to 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QStringList families = {
        QStringLiteral("exr"), QStringLiteral("hdr"), QStringLiteral("jxr"), QStringLiteral("jls"),
        QStringLiteral("dds"), QStringLiteral("psd"), QStringLiteral("psb"), QStringLiteral("kra"),
        QStringLiteral("ora"), QStringLiteral("jph"), QStringLiteral("j2k"), QStringLiteral("jp2")};
    // Any family names given replace the default list. They are lower-cased so that they match the
    // lower-cased suffixes below.
    if (argc > 2) {
        families.clear();
        for (int i = 2; i < argc; ++i) families << QString::fromLocal8Bit(argv[i]).toLower();
    }
    std::map<QString, QStringList> files;
    // The fixtures folder is always scanned. A samples subfolder is added only for a requested
    // family that has one.
    QStringList folders = {QStringLiteral(ORVANE_CODEC_FIXTURES)};
    const QString samples = QStringLiteral(ORVANE_SAMPLES);
    for (const QString& f : families)
        if (QDir(samples + QLatin1Char('/') + f).exists())
            folders << samples + QLatin1Char('/') + f;
    // Files are grouped by lower-cased suffix, and a suffix not in the family list is skipped. The
    // std::map prints the families in sorted order, not in the order asked.
    for (const QString& folder : folders)
        for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
            if (families.contains(fi.suffix().toLower()))
                files[fi.suffix().toLower()] << fi.filePath();

    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("copy.v"));
    std::printf("%-6s %5s %14s %14s %16s\n", "family", "files", "ours ms/file", "vips copy ms",
                "vips-read files");
    for (const auto& [family, paths] : files) {
        double ours_total = 0, vips_total = 0, ours_on_vips = 0;
        int ok = 0, vips_ok = 0;
        for (const QString& path : paths) {
            std::vector<double> times;
            bool good = true;
            for (int r = 0; r < runs; ++r) {
                const auto start = Clock::now();
                const Decoded d = decode(path);
                times.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                good = good && d.ok();
            }
            // A file counts only when every run decodes. One failure drops it from both our total
            // and the vips columns.
            if (!good) continue;
            ++ok;
            const double ours = median(times);
            ours_total += ours;
            std::vector<double> vt;
            // Failed runs add -1, which sorts first. The median stays non-negative only when the
            // upper-middle run succeeded: with 5 runs, up to 2 failures still count the file as
            // read.
            for (int r = 0; r < runs; ++r) vt.push_back(vips_copy_ms(path, out));
            const double v = median(vt);
            if (v >= 0) {
                ++vips_ok;
                vips_total += v;
                // Our time is summed again over just the files vips read, so the two averages
                // printed for them cover the same files.
                ours_on_vips += ours;
            }
        }
        // When no file decoded, 0 is printed in place of dividing by zero.
        std::printf("%-6s %5d %14.2f", qPrintable(family), ok, ok ? ours_total / ok : 0.0);
        if (vips_ok)
            std::printf(" %14.2f %10d (ours %.2f on them)\n", vips_total / vips_ok, vips_ok,
                        ours_on_vips / vips_ok);
        else
            std::printf(" %14s %10d\n", "-", 0);
    }
    std::printf(
        "(vips copy is timed as a process, start-up included; ours is in-process decode())\n");
    return 0;
}
