/*
 * Tests the helpers that build the file-level info: human_size formats byte counts, file_section
 * adds the "Arquivo" and "Imagem" sections ahead of the record's existing ones, and mode_label
 * describes a CodecImage's color layout and embedded ICC profile. Texts are Brazilian Portuguese,
 * with a decimal comma and round-half-to-even. The FileSection fixture writes a 1536-byte file in
 * a temporary directory so size and modification rows have something real to read.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/metadata/info_sections.h"

namespace orvane::decoders {
namespace {

// First row with the label, or "<absent>".
QString value_of(const InfoSection& section, const QString& label) {
    for (const auto& [l, v] : section.rows)
        if (l == label) return v;
    return QStringLiteral("<absent>");
}

// Labels in row order, used to check which rows exist and in what order.
QStringList labels_of(const InfoSection& section) {
    QStringList out;
    for (const auto& row : section.rows) out << row.first;
    return out;
}

// Below 1024 the count is shown in bytes; beyond that binary units with one decimal and a comma:
// 1280 / 1024 = 1.25, rounded half to even to "1,2 KB". GB is the largest unit, so 2 TiB reads
// "2048,0 GB".
TEST(HumanSize, BytesAndBinaryUnitsWithDecimalComma) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 bytes"},
        {500, "500 bytes"},
        {1023, "1023 bytes"},
        {1024, "1,0 KB"},
        {1536, "1,5 KB"},
        {1280, "1,2 KB"},  // 1.25 rounds to even
        {1048576, "1,0 MB"},
        {5 * 1073741824LL + 536870912LL, "5,5 GB"},
        {2199023255552LL, "2048,0 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(human_size(bytes), text) << bytes;
}

// The 1536-byte file gives "1,5 KB"; the temporary directory and its file are removed when the
// fixture is destroyed.
class FileSection : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("foto.jpg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'x'));
    }
    QTemporaryDir dir;
    QString path;
};

// file_section puts two sections before the existing camera section; the rows passed as its second
// argument are appended to "Imagem" after Dimensões and Formato. 4000 × 3000 = 12,000,000 pixels,
// shown as "12,0 MP" after two spaces.
TEST_F(FileSection, PutsFileAndImageSectionsFirst) {
    Decoded record;
    record.path = path;
    record.width = 4000;
    record.height = 3000;
    record.format_name = QStringLiteral("JPEG");
    record.info = {{QStringLiteral("Câmera"), {{QStringLiteral("Câmera"), QStringLiteral("X")}}}};
    file_section(record, {{QStringLiteral("Cores"), QStringLiteral("RGB")}});

    ASSERT_EQ(record.info.size(), 3u);
    const InfoSection& file = record.info[0];
    const InfoSection& image = record.info[1];
    EXPECT_EQ(file.title, "Arquivo");
    EXPECT_EQ(labels_of(file), (QStringList{"Nome", "Pasta", "Tamanho", "Modificado"}));
    EXPECT_EQ(value_of(file, "Nome"), "foto.jpg");
    // Comparing through QDir avoids depending on how the folder path is spelled.
    EXPECT_EQ(QDir(value_of(file, "Pasta")), QDir(dir.path()));
    EXPECT_EQ(value_of(file, "Tamanho"), "1,5 KB");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                    .match(value_of(file, "Modificado"))
                    .hasMatch())
        << value_of(file, "Modificado").toStdString();
    EXPECT_EQ(image.title, "Imagem");
    EXPECT_EQ(labels_of(image), (QStringList{"Dimensões", "Formato", "Cores"}));
    EXPECT_EQ(value_of(image, "Dimensões"), QString::fromUtf8("4000 × 3000 px  (12,0 MP)"));
    EXPECT_EQ(value_of(image, "Formato"), "JPEG");
    EXPECT_EQ(record.info[2].title, "Câmera");
}

// The megapixel part is omitted below 0.1 MP: 300 × 200 = 60,000 pixels is 0.06 and is left out,
// while 500 × 500 = 0.25 rounds half to even to "0,2 MP".
TEST_F(FileSection, DimensionsMegapixelsAndConditionalRows) {
    struct Case {
        int width, height;
        const char* dimensions;
    } cases[] = {
        {300, 200, "300 × 200 px"},            // 0.06 MP: no megapixel part
        {400, 250, "400 × 250 px  (0,1 MP)"},  // exactly 0.1
        {500, 500, "500 × 500 px  (0,2 MP)"},  // 0.25 rounds to even
        {6000, 4000, "6000 × 4000 px  (24,0 MP)"},
    };
    for (const Case& c : cases) {
        Decoded record;
        record.path = path;
        record.width = c.width;
        record.height = c.height;
        file_section(record);
        EXPECT_EQ(value_of(record.info[1], "Dimensões"), QString::fromUtf8(c.dimensions));
    }

    // With no format name the upper-cased extension is shown; the page count, the frame count, the
    // preview flag and the reduced flag each add a row, placed after the extra rows in this fixed
    // order.
    Decoded record;
    record.path = dir.filePath(QStringLiteral("animacao.webp"));
    record.page_count = 3;
    record.animated = true;
    record.frames = {QImage(2, 2, QImage::Format_RGB32), QImage(2, 2, QImage::Format_RGB32)};
    record.raw_preview = true;
    record.reduced = true;
    file_section(record, {{QStringLiteral("Sensor"), QStringLiteral("1 × 1 px")}});
    const InfoSection& image = record.info[1];
    EXPECT_EQ(labels_of(image), (QStringList{"Dimensões", "Formato", "Sensor", "Páginas", "Quadros",
                                             "RAW", "Exibição"}));
    EXPECT_EQ(value_of(image, "Formato"), "WEBP");  // no format name: the extension
    EXPECT_EQ(value_of(image, "Páginas"), "3");
    EXPECT_EQ(value_of(image, "Quadros"), "2");
    EXPECT_EQ(value_of(image, "RAW"),
              QString::fromUtf8("Prévia embutida da câmera (Revelar RAW para qualidade total)"));
    EXPECT_EQ(value_of(image, "Exibição"), "Reduzida (imagem muito grande)");
}

// A path with no file behind it still gives its name, with "-" for size and modification time.
TEST_F(FileSection, VanishedFileShowsDashes) {
    Decoded record;
    record.path = dir.filePath(QStringLiteral("sumiu.png"));
    file_section(record);
    EXPECT_EQ(value_of(record.info[0], "Nome"), "sumiu.png");
    EXPECT_EQ(value_of(record.info[0], "Tamanho"), "-");
    EXPECT_EQ(value_of(record.info[0], "Modificado"), "-");
}

// A 4 × 4 black image with the given bands, cast to the format and tagged with the interpretation,
// so only the layout differs between cases.
vips::VImage blank(int bands, VipsBandFormat format, VipsInterpretation interpretation) {
    return vips::VImage::black(4, 4, vips::VImage::option()->set("bands", bands))
        .cast(format)
        .copy(vips::VImage::option()->set("interpretation", interpretation));
}

// The codec library is initialized before any image is built. Labels follow bands, sample format
// and interpretation: four 8-bit bands read as CMYK when so interpreted, and as RGB with
// transparency otherwise.
TEST(ModeLabel, LabelsByLayoutAndProfileDescription) {
    initialize_codec_library();
    struct Case {
        int bands;
        VipsBandFormat format;
        VipsInterpretation interpretation;
        const char* label;
    } cases[] = {
        {1, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W, "Tons de cinza"},
        {2, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W, "Cinza com transparência"},
        {3, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB, "RGB"},
        {4, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB, "RGB com transparência"},
        {4, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_CMYK, "CMYK"},
        {1, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_GREY16, "Cinza 16 bits"},
        {1, VIPS_FORMAT_INT, VIPS_INTERPRETATION_B_W, "Inteiro 32 bits"},
        {1, VIPS_FORMAT_FLOAT, VIPS_INTERPRETATION_B_W, "Ponto flutuante 32 bits"},
    };
    for (const Case& c : cases) {
        const InfoRows rows =
            mode_label(CodecImage::from_vips(blank(c.bands, c.format, c.interpretation)));
        ASSERT_EQ(rows.size(), 1u) << c.label;
        EXPECT_EQ(rows[0], InfoRow(QStringLiteral("Cores"), QString::fromUtf8(c.label)));
    }

    // An embedded profile adds its description, trimmed.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "  Perfil de Teste  ");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);

    // The copy gives an image of its own to attach the profile bytes to, rather than changing the
    // one blank returned.
    vips::VImage rgb = blank(3, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB).copy();
    vips_image_set_blob_copy(rgb.get_image(), "icc-profile-data", bytes.constData(),
                             static_cast<size_t>(bytes.size()));
    const InfoRows rows = mode_label(CodecImage::from_vips(rgb));
    // The profile description comes as a second row after "Cores", with its spaces trimmed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], InfoRow(QStringLiteral("Perfil de cor"), QStringLiteral("Perfil de Teste")));

    // A profile that cannot be read adds nothing.
    vips::VImage broken = blank(3, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB).copy();
    // Bytes that do not parse as a profile add no row and do not fail the call.
    vips_image_set_blob_copy(broken.get_image(), "icc-profile-data", "not a profile", 13);
    EXPECT_EQ(mode_label(CodecImage::from_vips(broken)).size(), 1u);
}

}  // namespace
}  // namespace orvane::decoders
