#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "metadata_fidelity.h"
#include "support/test_paths.h"

using namespace orvane::testing;

namespace {

TEST(MetadataFidelity, AnEditInPlaceLosesNoTagAndACopyCarriesNone) {
    if (!exiftool_available()) GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    const auto rows = metadata_fidelity(dir.path(), fixture("saving/aligned.jpg"));
    const QString table = fidelity_table(rows);
    for (const FidelityRow& row : rows) {
        SCOPED_TRACE((row.format + " " + row.route + " " + row.edit).toStdString());
        EXPECT_EQ(row.error, QString()) << row.error.toStdString();
        if (row.route == "no arquivo") {
            EXPECT_EQ(row.lost, 0) << row.lost_tags.join(' ').toStdString();
            EXPECT_TRUE(row.unexpected_changes.isEmpty())
                << row.unexpected_changes.join(' ').toStdString();
        } else {
            EXPECT_EQ(row.carried, 0) << row.carried_tags.join(' ').toStdString();
        }
    }
    // Formats that hold metadata were given some: the table compares something.
    for (const FidelityRow& row : rows) {
        if (row.route == "no arquivo" &&
            QStringList{"JPEG", "PNG", "WEBP", "TIFF", "AVIF", "HEIF"}.contains(row.format)) {
            EXPECT_GT(row.source_tags, 10) << row.format.toStdString();
        }
    }
    std::printf("%s", table.toUtf8().constData());
}

}  // namespace
