// Coverage proof: the program's decode self-test over tests/fixtures/all-formats, which holds one
// small file for every extension the program reads apart from camera RAW and pcd (too large to
// commit; the sample corpus covers it). Every line must be "OK" with the expected format name and
// size.
#include <gtest/gtest.h>

#include <map>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "decoders/format_registry.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

// One expected self-test line per fixture: the file name as printed, the format's display name and
// the reported size, e.g. sample.msp must read Microsoft Paint (MSP) at 16x2.
struct Expected {
    const char* name;
    const char* format;
    int width, height;
    bool ok;  // false marks a file whose loader is known not to read it yet
};

// Sizes: the fixtures are 16 x 12 unless their generator made them otherwise (our own readers'
// tiny fixtures, the ICO/CUR/ICNS largest entries); PDF, AI and SVG render at their display size.
const Expected EXPECTED[] = {
    {"sample.ai", "Adobe Illustrator (AI)", 2400, 1800, true},
    {"sample.apng", "PNG", 4, 4, true},
    {"sample.avif", "AVIF", 16, 12, true},
    {"sample.avifs", "AVIF", 16, 12, true},
    {"sample.bcn", "DirectDraw Surface", 16, 12, true},
    {"sample.blp", "Blizzard (BLP)", 3, 2, true},
    {"sample.bmp", "BMP", 16, 12, true},
    {"sample.bw", "Silicon Graphics (SGI)", 16, 12, true},
    {"sample.cur", "Cursor (CUR)", 24, 24, true},
    {"sample.dcx", "DCX", 16, 12, true},
    {"sample.dds", "DirectDraw Surface", 16, 12, true},
    {"sample.dib", "BMP", 16, 12, true},
    {"sample.emf", "Enhanced Metafile", 1024, 512, true},
    {"sample.exr", "OpenEXR (HDR)", 16, 12, true},
    {"sample.fit", "FITS (astronomia)", 16, 12, true},
    {"sample.fits", "FITS (astronomia)", 16, 12, true},
    {"sample.flc", "FLI", 8, 4, true},
    {"sample.fli", "FLI", 4, 3, true},
    {"sample.ftc", "FTEX", 4, 4, true},
    {"sample.fts", "FITS (astronomia)", 16, 12, true},
    {"sample.ftu", "FTEX", 2, 2, true},
    {"sample.gbr", "GBR", 2, 1, true},
    {"sample.gif", "GIF", 16, 12, true},
    {"sample.hdp", "JPEG XR", 16, 12, true},
    {"sample.hdr", "Radiance HDR", 16, 12, true},
    {"sample.heic", "HEIC / HEIF", 16, 12, true},
    {"sample.heics", "HEIC / HEIF", 16, 12, true},
    {"sample.heif", "HEIC / HEIF", 16, 12, true},
    {"sample.heifs", "HEIC / HEIF", 16, 12, true},
    {"sample.hif", "HEIC / HEIF", 16, 12, true},
    {"sample.icb", "Targa (TGA)", 16, 12, true},
    {"sample.icns", "Ícone macOS (ICNS)", 32, 32, true},
    {"sample.ico", "Ícone (ICO)", 48, 48, true},
    {"sample.iim", "IIM", 3, 2, true},
    {"sample.im", "IFUNC (IM)", 3, 2, true},
    {"sample.j2c", "JPEG 2000", 16, 12, true},
    {"sample.j2k", "JPEG 2000", 16, 12, true},
    {"sample.jfif", "JPEG", 16, 12, true},
    {"sample.jhc", "JPEG 2000", 16, 12, true},
    {"sample.jif", "JPEG", 16, 12, true},
    {"sample.jls", "JPEG-LS", 16, 12, true},
    {"sample.jp2", "JPEG 2000", 16, 12, true},
    {"sample.jpc", "JPEG 2000", 16, 12, true},
    {"sample.jpe", "JPEG", 16, 12, true},
    {"sample.jpeg", "JPEG", 16, 12, true},
    {"sample.jpf", "JPEG 2000", 16, 12, true},
    {"sample.jpg", "JPEG", 16, 12, true},
    {"sample.jph", "JPEG 2000", 16, 12, true},
    {"sample.jpx", "JPEG 2000", 16, 12, true},
    {"sample.jxl", "JPEG XL", 16, 12, true},
    {"sample.jxr", "JPEG XR", 16, 12, true},
    {"sample.kra", "Krita (KRA)", 16, 12, true},
    {"sample.ktx", "KTX", 16, 12, true},
    {"sample.ktx2", "KTX2", 16, 12, true},
    {"sample.lerc", "LERC", 16, 12, true},
    {"sample.lerc2", "LERC2", 16, 12, true},
    {"sample.ljpeg", "LJPEG", 16, 12, true},
    {"sample.mic", "MIC", 3, 2, true},
    {"sample.mpo", "JPEG (MPO)", 16, 12, true},
    {"sample.msp", "Microsoft Paint (MSP)", 16, 2, true},
    {"sample.ora", "OpenRaster (ORA)", 16, 12, true},
    {"sample.palm", "PALM", 16, 12, true},
    {"sample.pam", "Netpbm", 16, 12, true},
    {"sample.pbm", "Netpbm", 16, 12, true},
    {"sample.pcx", "PC Paintbrush (PCX)", 16, 12, true},
    {"sample.pdf", "PDF", 2400, 1800, true},
    {"sample.pfm", "PFM", 16, 12, true},
    {"sample.pgm", "Netpbm", 16, 12, true},
    {"sample.pic", "Radiance HDR", 16, 12, true},
    {"sample.pjp", "JPEG", 16, 12, true},
    {"sample.pjpeg", "JPEG", 16, 12, true},
    {"sample.png", "PNG", 16, 12, true},
    {"sample.pnm", "Netpbm", 16, 12, true},
    {"sample.ppm", "Netpbm", 16, 12, true},
    {"sample.psb", "Photoshop (PSB)", 16, 12, true},
    {"sample.psd", "Photoshop (PSD)", 16, 12, true},
    {"sample.pxr", "PXR", 3, 2, true},
    {"sample.qoi", "QOI", 3, 2, true},
    {"sample.ras", "SUN", 16, 12, true},
    {"sample.rgb", "Silicon Graphics (SGI)", 16, 12, true},
    {"sample.rgba", "Silicon Graphics (SGI)", 16, 12, true},
    {"sample.rgbe", "Radiance HDR", 16, 12, true},
    {"sample.rle", "RLE", 16, 12, true},
    {"sample.sgi", "Silicon Graphics (SGI)", 16, 12, true},
    {"sample.spi", "SPIDER", 3, 2, true},
    {"sample.sun", "SUN", 16, 12, true},
    {"sample.svg", "SVG (vetorial)", 2048, 1536, true},
    {"sample.svgz", "SVG (vetorial)", 2048, 1536, true},
    {"sample.tga", "Targa (TGA)", 16, 12, true},
    {"sample.tif", "TIFF", 16, 12, true},
    {"sample.tiff", "TIFF", 16, 12, true},
    {"sample.uhdr", "JPEG", 16, 12, true},
    {"sample.vda", "Targa (TGA)", 16, 12, true},
    {"sample.vst", "Targa (TGA)", 16, 12, true},
    {"sample.wdp", "JPEG XR", 16, 12, true},
    {"sample.webp", "WebP", 16, 12, true},
    {"sample.wmf", "Windows Metafile", 16, 12, true},
    {"sample.xbm", "X Bitmap (XBM)", 16, 12, true},
    {"sample.xpm", "XPM", 16, 12, true},
    {"sample.xv", "XV", 4, 1, true},
    {"sample.xyze", "Radiance HDR", 16, 12, true},
};

// Extensions deliberately absent from the folder.
const char* const ABSENT[] = {"pcd"};

// What one parsed decode line says about a file; only lines that matched the pattern are stored.
struct Report {
    bool ok = false;
    QString format;
    int width = 0, height = 0;
};

// Runs the program as its own process on the fixture folder and checks its standard output line by
// line against EXPECTED.
TEST(AllFormats, SelfTestReadsEveryFile) {
    const QString folder = testing::fixture(QStringLiteral("all-formats"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start its Qt interface stage without a display, so
    // the self-test also runs on machines with no screen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(testing::program_path(), {QStringLiteral("--selftest"), folder});
    // 240'000 ms is four minutes; waitForFinished also returns false when the program could not
    // start, so both cases stop the test here instead of reading partial output.
    ASSERT_TRUE(process.waitForFinished(240'000)) << "self-test did not finish";
    // SkipEmptyParts drops the empty piece after the final newline, so the last element is the
    // failure count line and the one before it the interface line.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());

    // The status is five characters wide, "OK   " or "FALHA", followed by the file name and a lazy
    // format name; in "OK    sample.ktx2 KTX2 16x12 4ms" the lazy group stops at "KTX" first, but
    // "2 " is not followed by x, so it grows back to "KTX2" and the size is 16 by 12.
    static const QRegularExpression line_format(
        QStringLiteral("^(OK   |FALHA) (\\S+)\\s+(.*?)\\s*(\\d+)x(\\d+) (\\d+)ms$"));
    // Keyed by file name; a second line for the same name would overwrite the first.
    std::map<QString, Report> reports;
    // The decode lines, then the window stage's line, then the count of failures.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("interface e biblioteca: OK"));
    // Every line except the last two must be a decode line; any stray output line fails the
    // assertion below.
    for (const QString& line : lines.mid(0, lines.size() - 2)) {
        const QRegularExpressionMatch m = line_format.match(line);
        // The assertion stops at the first line that does not match and prints it.
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        // Only the exact padded "OK   " counts as success; the other status the pattern allows,
        // FALHA, leaves ok false.
        reports[m.captured(2)] = {m.captured(1) == QLatin1String("OK   "), m.captured(3),
                                  m.captured(4).toInt(), m.captured(5).toInt()};
    }

    // Counts the entries marked ok = false; they still need a report line, but their format and
    // size are not checked.
    int expected_failures = 0;
    for (const Expected& e : EXPECTED) {
        const auto it = reports.find(QLatin1String(e.name));
        // A missing line means the self-test skipped or could not list the file, even for entries
        // known to fail.
        ASSERT_NE(it, reports.end()) << e.name << " has no report line";
        if (!e.ok) {
            ++expected_failures;
            continue;
        }
        // Format, width and height are compared only for entries expected to decode; the message
        // names the file so several mismatches can be told apart.
        EXPECT_TRUE(it->second.ok) << e.name;
        EXPECT_EQ(it->second.format, QString::fromUtf8(e.format)) << e.name;
        EXPECT_EQ(it->second.width, e.width) << e.name;
        EXPECT_EQ(it->second.height, e.height) << e.name;
    }
    // Each expected name was already found in the map, so equal counts leave no report line
    // without an EXPECTED entry.
    EXPECT_EQ(reports.size(), std::size(EXPECTED)) << "entries without an expected line";
    // The program's own count must equal the number of entries marked as known failures, e.g.
    // "falhas: 0" while every entry is marked ok.
    EXPECT_EQ(lines.last(), QStringLiteral("falhas: %1").arg(expected_failures));
    // The exit code follows the same count: 1 when any failure is expected, 0 otherwise.
    EXPECT_EQ(process.exitCode(), expected_failures > 0 ? 1 : 0);
}

// The folder covers every extension the registry lists, apart from RAW and the absent ones.
TEST(AllFormats, FolderCoversEveryExtension) {
    // Extensions present in the folder, taken after the last dot: "sample.ktx2" gives "ktx2", and
    // a name with no dot gives the whole name.
    std::set<QString> present;
    for (const QString& name :
         QDir(testing::fixture(QStringLiteral("all-formats"))).entryList(QDir::Files))
        present.insert(name.section(QLatin1Char('.'), -1));
    // ALL_EXTS and RAW_EXTS come from the format registry; RAW extensions and those listed in
    // ABSENT need no file here.
    for (const QString& ext : ALL_EXTS) {
        if (RAW_EXTS.count(ext) ||
            std::find(std::begin(ABSENT), std::end(ABSENT), ext) != std::end(ABSENT))
            continue;
        // Each remaining registry extension must have at least one file, whatever its name.
        EXPECT_TRUE(present.count(ext)) << "no file for ." << ext.toStdString();
    }
    // The reverse check: each EXPECTED entry's extension must exist in the folder; it compares
    // extensions only, so a wrong file name shows up instead as a missing report line in the
    // self-test.
    for (const Expected& e : EXPECTED)
        EXPECT_TRUE(present.count(QString::fromLatin1(e.name).section(QLatin1Char('.'), -1)))
            << e.name;
}

}  // namespace
}  // namespace orvane::decoders
