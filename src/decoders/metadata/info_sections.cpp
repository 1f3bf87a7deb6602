/*
 * Builds the information panel's general rows: an "Arquivo" section from the file system, an
 * "Imagem" section from a decoded record, and "Cores" rows from a pixel layout and an ICC profile.
 * file_section puts the first two in front of whatever sections record.info already holds, so a
 * loader can add its own sections first and call it last. Sizes and megapixels go through the
 * comma formatter shared with the EXIF rows.
 */
#include "decoders/metadata/info_sections.h"

#include <QFileInfo>

#include "decoders/color/color_management.h"
#include "decoders/format_registry.h"
#include "decoders/metadata/exif_format.h"

namespace orvane::decoders {
namespace {

QString dimensions(int width, int height) {
    QString text = QString::number(width) + QStringLiteral(" × ") + QString::number(height) +
                   QStringLiteral(" px");
    // Multiplying in double keeps large sizes from overflowing int. 4000 × 3000 gives 12.0 and
    // "4000 × 3000 px  (12,0 MP)", while 300 × 300 gives 0.09 and no megapixel part.
    const double megapixels = static_cast<double>(width) * height / 1'000'000.0;
    if (megapixels >= 0.1)
        text += QStringLiteral("  (") + exif_format::fixed_comma(megapixels, 1) +
                QStringLiteral(" MP)");
    return text;
}

InfoSection file_rows(const QString& path) {
    QFileInfo info(path);
    // With caching off, each query reads the file system when it is made.
    info.setCaching(false);
    QString size = QStringLiteral("-");
    QString modified = QStringLiteral("-");
    // A path that no longer exists keeps "-" for size and date, while name and folder still come
    // from the path text.
    if (info.exists()) {
        size = human_size(info.size());
        const QDateTime when = info.lastModified().toLocalTime();
        if (when.isValid()) modified = when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    return {QStringLiteral("Arquivo"),
            {{QStringLiteral("Nome"), info.fileName()},
             {QStringLiteral("Pasta"), info.path()},
             {QStringLiteral("Tamanho"), size},
             {QStringLiteral("Modificado"), modified}}};
}

InfoSection image_rows(const Decoded& record, const InfoRows& extra_rows) {
    InfoSection section{QStringLiteral("Imagem"), {}};
    InfoRows& rows = section.rows;
    rows.emplace_back(QStringLiteral("Dimensões"), dimensions(record.width, record.height));
    // Without a format name from the loader, the upper-cased extension, such as "PNG", is shown.
    rows.emplace_back(QStringLiteral("Formato"), record.format_name.isEmpty()
                                                     ? ext_of(record.path).toUpper()
                                                     : record.format_name);
    // The loader's rows come right after Dimensões and Formato and before the page, frame, RAW and
    // reduced-display notes.
    rows.insert(rows.end(), extra_rows.begin(), extra_rows.end());
    if (record.page_count > 1)
        rows.emplace_back(QStringLiteral("Páginas"), QString::number(record.page_count));
    if (record.animated)
        rows.emplace_back(QStringLiteral("Quadros"), QString::number(record.frames.size()));
    if (record.raw_preview)
        rows.emplace_back(QStringLiteral("RAW"),
                          QStringLiteral("Prévia embutida da câmera (Revelar RAW para qualidade "
                                         "total)"));
    if (record.reduced)
        rows.emplace_back(QStringLiteral("Exibição"),
                          QStringLiteral("Reduzida (imagem muito grande)"));
    return section;
}

QString layout_label(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Bilevel:
            return QStringLiteral("Preto e branco (1 bit)");
        case PixelLayout::Grey8:
            return QStringLiteral("Tons de cinza");
        case PixelLayout::GreyAlpha:
            return QStringLiteral("Cinza com transparência");
        case PixelLayout::Palette:
            return QStringLiteral("Cores indexadas");
        case PixelLayout::PaletteAlpha:
            return QStringLiteral("Indexada com transparência");
        case PixelLayout::RGB:
            return QStringLiteral("RGB");
        case PixelLayout::RGBA:
            return QStringLiteral("RGB com transparência");
        case PixelLayout::CMYK:
            return QStringLiteral("CMYK");
        case PixelLayout::YCbCr:
            return QStringLiteral("YCbCr");
        case PixelLayout::LAB:
            return QStringLiteral("Lab");
        case PixelLayout::Int32Grey:
            return QStringLiteral("Inteiro 32 bits");
        case PixelLayout::FloatGrey:
            return QStringLiteral("Ponto flutuante 32 bits");
        case PixelLayout::Grey16:
            return QStringLiteral("Cinza 16 bits");
        default:
            // Layouts without a label in this switch show the name that layout_name gives.
            return QString::fromLatin1(layout_name(layout));
    }
}

}  // namespace

void file_section(Decoded& record, const InfoRows& extra_rows) {
    InfoSections front;
    front.push_back(file_rows(record.path));
    front.push_back(image_rows(record, extra_rows));
    // Inserting the pair at the front keeps the sections the loader already added after them, in
    // their order.
    record.info.insert(record.info.begin(), std::make_move_iterator(front.begin()),
                       std::make_move_iterator(front.end()));
}

InfoRows mode_label(const CodecImage& image) {
    return colour_rows(image.layout(), image.icc());
}

InfoRows colour_rows(PixelLayout layout, const QByteArray& profile) {
    InfoRows rows{{QStringLiteral("Cores"), layout_label(layout)}};
    if (!profile.isEmpty()) {
        const QString description = icc_description(profile).trimmed();
        // A profile whose description is empty after trimming adds no row, leaving "Cores" alone.
        if (!description.isEmpty()) rows.emplace_back(QStringLiteral("Perfil de cor"), description);
    }
    return rows;
}

QString human_size(qint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" bytes");
    static const char* const units[] = {"KB", "MB", "GB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // Division stops at GB, so very large sizes stay in GB. 1536 bytes gives 1,5 KB, and 2^41
    // bytes gives 2048,0 GB.
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    return exif_format::fixed_comma(value, 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

}  // namespace orvane::decoders
