#include "metadata_fidelity.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include "decoders/codec/codec_image.h"
#include "decoders/codec_module.h"
#include "decoders/format_registry.h"
#include "writers/image_writer.h"
#include "writers/in_place_edit.h"
#include "writers/in_place_save.h"

namespace orvane::testing {

namespace {

// The formats a turn is written into, with the extension their files have.
struct InPlace {
    const char* format;
    const char* ext;
};
constexpr InPlace IN_PLACE[] = {
    {"JPEG", "jpg"},  {"PNG", "png"},   {"WEBP", "webp"}, {"TIFF", "tif"}, {"JXL", "jxl"},
    {"AVIF", "avif"}, {"HEIF", "heic"}, {"BMP", "bmp"},   {"QOI", "qoi"},  {"TGA", "tga"}};

// The edits saved in place, on the 64 x 48 picture; the crop starts off the JPEG block grid.
enum class Edit { Turn, Crop, Resize };
constexpr Edit EDITS[] = {Edit::Turn, Edit::Crop, Edit::Resize};

QString edit_name(Edit edit) {
    switch (edit) {
        case Edit::Turn:
            return QStringLiteral("girada");
        case Edit::Crop:
            return QStringLiteral("recortada");
        case Edit::Resize:
            return QStringLiteral("redimensionada");
    }
    return {};
}

void save_edited(const QString& path, Edit edit) {
    switch (edit) {
        case Edit::Turn:
            viewer::save_turned(path, 90, false, false);
            break;
        case Edit::Crop:
            viewer::save_cropped(path, QRect(3, 5, 40, 30), 0, false, false);
            break;
        case Edit::Resize:
            viewer::save_resized(path, QSize(32, 24), 0, false, false);
            break;
    }
}

// What the source is given, as exiftool arguments.
const QStringList SOURCE_TAGS = {
    "-Make=Orvane",
    "-Model=Teste 1",
    "-Artist=Fulana de Tal",
    "-DateTimeOriginal=2021:07:04 10:00:00",
    "-GPSLatitude=23.5",
    "-GPSLatitudeRef=S",
    "-GPSLongitude=46.6",
    "-GPSLongitudeRef=W",
    "-XMP-xmp:Rating=4",
    "-XMP-dc:Title=Praia",
    "-XMP-dc:Rights=Todos os direitos",
};

bool metadata_group(const QString& key) {
    const QString group = key.section(QLatin1Char(':'), 0, 0);
    static const QStringList groups = {"IFD0",       "IFD1",    "ExifIFD",     "GPS",
                                       "InteropIFD", "IPTC",    "ICC_Profile", "ICC-header",
                                       "ICC-view",   "ICC-meas"};
    return groups.contains(group) || group.startsWith(QLatin1String("XMP-"));
}

// Tags a turn alters (orientation, sizes, the thumbnail), the XMP writer's own name, and the
// layout of a TIFF's strips, which any new file lays out anew.
bool turn_may_change(const QString& key) {
    const QString group = key.section(QLatin1Char(':'), 0, 0);
    const QString tag = key.section(QLatin1Char(':'), 1);
    static const QStringList tags = {"Orientation",     "ImageWidth",      "ImageHeight",
                                     "ImageLength",     "ExifImageWidth",  "ExifImageHeight",
                                     "PixelXDimension", "PixelYDimension", "ThumbnailImage",
                                     "ThumbnailOffset", "ThumbnailLength", "XMPToolkit",
                                     "StripOffsets",    "StripByteCounts", "RowsPerStrip"};
    return group == QLatin1String("IFD1") || tags.contains(tag);
}

// The metadata tags of each file, read by one exiftool run (each run costs the start of a Perl
// program); nullopt for a file exiftool gave nothing for.
std::vector<std::optional<QJsonObject>> tags_of(const QStringList& paths) {
    std::vector<std::optional<QJsonObject>> tags(size_t(paths.size()));
    QProcess process;
    process.start(QStringLiteral("exiftool"), QStringList{"-j", "-a", "-G1", "-n", "-b"} + paths);
    if (!process.waitForFinished(60000)) return tags;
    const QJsonDocument doc = QJsonDocument::fromJson(process.readAllStandardOutput());
    for (const QJsonValue& entry : doc.array()) {
        const QJsonObject all = entry.toObject();
        const qsizetype at = paths.indexOf(all.value(QStringLiteral("SourceFile")).toString());
        if (at < 0) continue;
        QJsonObject kept;
        for (auto it = all.begin(); it != all.end(); ++it)
            if (metadata_group(it.key())) kept.insert(it.key(), it.value());
        tags[size_t(at)] = kept;
    }
    return tags;
}

bool run_exiftool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// A 64 x 48 picture (a red block at the top-left on blue) with the ICC profile of icc_source.
vips::VImage picture(const QString& icc_source) {
    vips::VImage image = vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3))
                             .new_from_image(std::vector<double>{30, 60, 200})
                             .cast(VIPS_FORMAT_UCHAR);
    image = image
                .insert(vips::VImage::black(16, 16, vips::VImage::option()->set("bands", 3))
                            .new_from_image(std::vector<double>{220, 20, 20})
                            .cast(VIPS_FORMAT_UCHAR),
                        0, 0)
                .copy();
    const vips::VImage profiled = vips::VImage::new_from_file(icc_source.toUtf8().constData());
    if (profiled.get_typeof("icc-profile-data") != 0) {
        size_t size = 0;
        const void* icc = profiled.get_blob("icc-profile-data", &size);
        vips_image_set_blob_copy(image.get_image(), "icc-profile-data", icc, size);
    }
    return image;
}

void compare(FidelityRow& row, const QJsonObject& source, const QJsonObject& result) {
    row.source_tags = int(source.size());
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (!result.contains(it.key())) {
            ++row.lost;
            row.lost_tags.append(it.key());
        } else if (result.value(it.key()) == it.value()) {
            ++row.kept;
        } else {
            ++row.changed;
            row.changed_tags.append(it.key());
            if (!turn_may_change(it.key())) row.unexpected_changes.append(it.key());
        }
    }
}

// The source of one format is made once; each edit is saved into a copy of it, and the source and
// the copies are read in one exiftool run.
std::vector<FidelityRow> in_place_rows(const InPlace& f, const QString& folder,
                                       const vips::VImage& image) {
    std::vector<FidelityRow> rows;
    for (const Edit edit : EDITS) {
        FidelityRow row;
        row.format = f.format;
        row.route = QStringLiteral("no arquivo");
        row.edit = edit_name(edit);
        rows.push_back(row);
    }
    const QString source = QDir(folder).filePath(QStringLiteral("fonte.") + f.ext);
    try {
        viewer::SaveOptions options;
        options.quality = 90;
        if (QLatin1String(f.format) == QLatin1String("JXL")) {
            // A JPEG XL file with room for metadata is a container; libjxl's cjxl makes one
            // when it recompresses a JPEG.
            const QString jpeg = QDir(folder).filePath(QStringLiteral("para-jxl.jpg"));
            viewer::write_image(image, "JPEG", options, jpeg);
            QProcess cjxl;
            cjxl.start(QStringLiteral("cjxl"), {jpeg, source});
            if (!cjxl.waitForFinished(60000) || cjxl.exitCode() != 0)
                throw std::runtime_error("cjxl não criou a fonte JPEG XL");
        } else {
            viewer::write_image(image, f.format, options, source);
        }
        // exiftool refuses formats without a place for metadata (BMP, QOI, TGA): the source then
        // holds what the writer gave it.
        run_exiftool(QStringList{"-q", "-q", "-overwrite_original"} + SOURCE_TAGS +
                     QStringList{source});
    } catch (const std::exception& error) {
        for (FidelityRow& row : rows) row.error = QString::fromUtf8(error.what());
        return rows;
    }
    QStringList files{source};
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString edited = QDir(folder).filePath(rows[i].edit + QLatin1Char('.') + f.ext);
        files << edited;
        QFile::remove(edited);
        QFile::copy(source, edited);
        try {
            save_edited(edited, EDITS[i]);
        } catch (const std::exception& error) {
            rows[i].error = QString::fromUtf8(error.what());
        }
    }
    const auto tags = tags_of(files);
    for (size_t i = 0; i < rows.size(); ++i) {
        FidelityRow& row = rows[i];
        if (!row.error.isEmpty()) continue;
        const auto& before = tags[0];
        const auto& after = tags[i + 1];
        if (!before || !after) {
            // exiftool reads no QOI file: nothing to compare, nothing held.
            if (before || after) row.error = QStringLiteral("exiftool não leu um dos arquivos");
            continue;
        }
        compare(row, *before, *after);
    }
    return rows;
}

// The copies in every "save as" format, made from the rich source, read in one exiftool run.
std::vector<FidelityRow> save_as_rows(const QString& folder, const QString& rich_source) {
    std::vector<FidelityRow> rows;
    QStringList files{rich_source};
    const decoders::Decoded shown = decoders::codec_module().decode(rich_source, {});
    for (const auto& f : decoders::SAVE_FORMATS) {
        FidelityRow row;
        row.format = f.encoder;
        row.route = QStringLiteral("salvar como");
        const QString copy =
            QDir(folder).filePath(QStringLiteral("copia-%1.%2").arg(f.encoder, f.extension));
        files << copy;
        if (!shown.ok()) {
            row.error = shown.error;
        } else {
            try {
                decoders::codec_module().write_image(shown.frames[0], f.encoder, copy);
            } catch (const std::exception& error) {
                row.error = QString::fromUtf8(error.what());
            }
        }
        rows.push_back(row);
    }
    const auto tags = tags_of(files);
    for (size_t i = 0; i < rows.size(); ++i) {
        FidelityRow& row = rows[i];
        if (!row.error.isEmpty()) continue;
        const auto& source = tags[0];
        const auto& result = tags[i + 1];
        if (!source) {
            row.error = QStringLiteral("exiftool não leu a fonte");
            continue;
        }
        row.source_tags = int(source->size());
        if (!result) continue;  // a QOI or TGA file: no metadata to read
        for (auto it = result->begin(); it != result->end(); ++it) {
            // A TIFF's first directory is the file's own structure.
            if (decoders::SAVE_FORMATS[i].encoder == QLatin1String("TIFF") &&
                it.key().startsWith(QLatin1String("IFD0:")))
                continue;
            ++row.carried;
            row.carried_tags.append(it.key());
        }
        row.lost = row.source_tags;  // a copy is meant to carry none of them
    }
    return rows;
}

}  // namespace

FidelityRow compare_tags(const QString& source, const QString& result) {
    FidelityRow row;
    const auto tags = tags_of({source, result});
    const auto &before = tags[0], &after = tags[1];
    if (!before || !after)
        row.error = QStringLiteral("exiftool não leu um dos arquivos");
    else
        compare(row, *before, *after);
    return row;
}

bool exiftool_available() {
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

std::vector<FidelityRow> metadata_fidelity(const QString& folder, const QString& icc_source) {
    decoders::initialize_codec_library();
    const vips::VImage image = picture(icc_source);
    std::vector<FidelityRow> rows;
    for (const InPlace& f : IN_PLACE)
        for (FidelityRow& row : in_place_rows(f, folder, image)) rows.push_back(std::move(row));
    // The copies are made from the JPEG source, the richest of all.
    const QString rich = QDir(folder).filePath(QStringLiteral("fonte.jpg"));
    for (FidelityRow& row : save_as_rows(folder, rich)) rows.push_back(std::move(row));
    return rows;
}

QString fidelity_table(const std::vector<FidelityRow>& rows) {
    QString out = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                      .arg("formato", -9)
                      .arg("caminho", -12)
                      .arg("edição", -15)
                      .arg("fonte", 6)
                      .arg("mantidas", 9)
                      .arg("mudadas", 8)
                      .arg("perdidas", 9)
                      .arg("levadas", 8);
    for (const FidelityRow& r : rows) {
        out += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(r.format, -9)
                   .arg(r.route, -12)
                   .arg(r.edit, -15)
                   .arg(r.source_tags, 6)
                   .arg(r.kept, 9)
                   .arg(r.changed, 8)
                   .arg(r.lost, 9)
                   .arg(r.carried, 8);
        if (!r.error.isEmpty()) out += QStringLiteral("  falha: ") + r.error;
        if (r.route == QLatin1String("no arquivo") && !r.lost_tags.isEmpty())
            out += QStringLiteral("  perdidas: ") + r.lost_tags.join(QLatin1Char(' '));
        if (!r.changed_tags.isEmpty())
            out += QStringLiteral("  mudadas: ") + r.changed_tags.join(QLatin1Char(' '));
        if (!r.unexpected_changes.isEmpty())
            out += QStringLiteral("  mudadas sem razão: ") +
                   r.unexpected_changes.join(QLatin1Char(' '));
        if (!r.carried_tags.isEmpty())
            out += QStringLiteral("  levadas: ") + r.carried_tags.join(QLatin1Char(' '));
        out += QLatin1Char('\n');
    }
    return out;
}

}  // namespace orvane::testing
