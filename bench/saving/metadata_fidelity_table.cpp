// Prints the metadata fidelity table: for every format turned in place and every "save as"
// format, how many of the source's metadata tags (EXIF, XMP, IPTC, ICC, as exiftool reads them)
// the result keeps, changes or loses, and how many a copy carries. The anchors are the rules
// themselves: a turn in place loses none, a copy carries none. Usage: bench_metadata_fidelity
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "metadata_fidelity.h"

using namespace orvane::testing;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!exiftool_available()) {
        std::printf("exiftool is not installed: no table\n");
        return 1;
    }
    QTemporaryDir dir;
    const auto rows = metadata_fidelity(
        dir.path(), QDir(QStringLiteral(ORVANE_FIXTURES_DIR)).filePath("saving/aligned.jpg"));
    std::printf("%s\n", fidelity_table(rows).toUtf8().constData());
    int lost = 0, unexpected = 0, carried = 0, failures = 0;
    for (const FidelityRow& row : rows) {
        if (!row.error.isEmpty()) ++failures;
        if (row.route == QLatin1String("no arquivo")) {
            lost += row.lost;
            unexpected += int(row.unexpected_changes.size());
        } else {
            carried += row.carried;
        }
    }
    std::printf("tags lost by edits in place: %d (anchor 0) %s\n", lost,
                lost == 0 ? "MET" : "NOT MET");
    std::printf("tags changed without reason: %d (anchor 0) %s\n", unexpected,
                unexpected == 0 ? "MET" : "NOT MET");
    std::printf("tags carried by copies:      %d (anchor 0) %s\n", carried,
                carried == 0 ? "MET" : "NOT MET");
    std::printf("rows that failed:            %d (anchor 0) %s\n", failures,
                failures == 0 ? "MET" : "NOT MET");
    return 0;
}
