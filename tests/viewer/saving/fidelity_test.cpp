#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <QRect>
#include <QTemporaryDir>

#include "metadata_fidelity.h"
#include "saving_support.h"
#include "support/test_paths.h"
#include "writers/in_place_edit.h"
#include "writers/in_place_save.h"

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

// The ancillary chunks of a PNG file, in order: type and data.
std::vector<std::pair<QByteArray, QByteArray>> png_chunks(const QByteArray& file) {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const auto* p = reinterpret_cast<const uchar*>(file.constData() + at);
        const qsizetype length = qsizetype(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        const QByteArray type = file.mid(at + 4, 4);
        if (type.at(0) >= 'a' && type.at(0) <= 'z')
            out.emplace_back(type, file.mid(at + 8, length));
        at += 12 + length;
    }
    return out;
}

// The tags of a file's own format (a TIFF's first directory, a PNG's chunks) outside the pixel
// layout survive a turn, a crop and a resize saved in place; the EXIF read through them too.
TEST(MetadataFidelity, TheFormatsOwnTagsSurviveATurnACropAndAResize) {
    if (!exiftool_available()) GTEST_SKIP() << "exiftool is not installed";
    enum class Edit { Turn, Crop, Resize };
    const std::pair<const char*, const char*> names[] = {{"described.tif", "tif"},
                                                         {"chunks.png", "png"}};
    for (const auto& [name, ext] : names)
        for (const Edit edit : {Edit::Turn, Edit::Crop, Edit::Resize}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(int(edit)));
            QTemporaryDir dir;
            const QString source = fixture(QStringLiteral("saving/") + name);
            const QString path = copy_saving_fixture(name, dir.path());
            if (edit == Edit::Crop)
                orvane::viewer::save_cropped(path, QRect(3, 5, 30, 20), 0, false, false);
            else if (edit == Edit::Resize)
                orvane::viewer::save_resized(path, QSize(20, 15), 0, false, false);
            else
                orvane::viewer::save_turned(path, 90, false, false);
            const FidelityRow row = compare_tags(source, path);
            EXPECT_EQ(row.error, QString());
            EXPECT_GT(row.source_tags, 1);
            EXPECT_EQ(row.lost_tags, QStringList());
            EXPECT_EQ(row.unexpected_changes, QStringList());
            if (std::string(ext) != "png") continue;
            // Every ancillary chunk but the EXIF (read above) and the time of the last change
            // comes back as it was; the time is that of the save.
            const auto before = png_chunks(read_bytes(source)),
                       after = png_chunks(read_bytes(path));
            for (const auto& [type, data] : before) {
                if (type == "eXIf") continue;
                SCOPED_TRACE(type.toStdString());
                const auto same_type = [&](const auto& chunk) { return chunk.first == type; };
                const auto found = std::find_if(after.begin(), after.end(), same_type);
                if (found == after.end()) {
                    ADD_FAILURE() << "lost";
                } else if (type == "tIME") {
                    EXPECT_NE(found->second, data);
                    EXPECT_EQ(found->second.size(), 7);
                } else {
                    EXPECT_NE(std::find(after.begin(), after.end(), std::pair{type, data}),
                              after.end());
                }
            }
        }
}

// A palette picture is written again as RGBA: the chunks that speak of palette entries and of
// the palette's bits no longer fit and stay out, the gamma comes back.
TEST(MetadataFidelity, ChunksOfAnotherPixelFormatStayOut) {
    QTemporaryDir dir;
    const QString source = fixture(QStringLiteral("saving/palette.png"));
    const QString path = copy_saving_fixture(QStringLiteral("palette.png"), dir.path());
    orvane::viewer::save_turned(path, 90, false, false);
    const auto before = png_chunks(read_bytes(source)), after = png_chunks(read_bytes(path));
    ASSERT_FALSE(after.empty());
    for (const auto& chunk : before) {
        SCOPED_TRACE(chunk.first.toStdString());
        const bool present = std::find(after.begin(), after.end(), chunk) != after.end();
        EXPECT_EQ(present, chunk.first == "gAMA");
    }
}

}  // namespace
