/*
 * Holds the extension sets of each decoder family, their union, the animated subset and the save
 * and summary tables, and answers extension questions from them. Every set is built during static
 * initialisation from a space-separated word list. ext_of yields the lookup key that is_supported
 * tests against ALL_EXTS, and dialog_filter lists the same union as file patterns.
 */
#include "decoders/format_registry.h"

#include <QStringList>

namespace orvane::decoders {
namespace {

// Empty pieces from doubled spaces are skipped, and a repeated word is stored once because the set
// holds each extension once.
ExtSet make_set(const char* words) {
    ExtSet set;
    for (const QString& word :
         QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        set.insert(word);
    }
    return set;
}

// An extension listed in two families, such as j2k in RASTER_EXTS and EXTRA_CODEC_EXTS, appears
// once in the union.
ExtSet make_union() {
    ExtSet all;
    for (const ExtSet* set : {&RAW_EXTS, &RASTER_EXTS, &SVG_EXTS, &PDF_EXTS, &EXR_EXTS, &RGBE_EXTS,
                              &JXR_EXTS, &JLS_EXTS, &PSB_EXTS, &ZIPPED_EXTS, &EXTRA_CODEC_EXTS}) {
        all.insert(set->begin(), set->end());
    }
    return all;
}

}  // namespace

const ExtSet RAW_EXTS = make_set(
    "3fr ari arw bay braw cap cr2 cr3 crw cs1 dcr dcs dng drf eip erf fff gpr iiq k25 kdc mdc mef "
    "mos mrw nef nrw orf ori pef ptx pxn qtk raf raw rw2 rwl rwz sr2 srf srw sti x3f");
// Adjacent literals are joined with no separator, so each piece must end with a space or two
// extensions fuse into one word.
const ExtSet RASTER_EXTS = make_set(
    "apng avif avifs blp bmp bw cur dcx dds dib emf fit fits flc fli ftc fts ftu gbr gif heic "
    "heics "
    "heif heifs hif icb icns ico iim im j2c j2k jfif jif jp2 jpc jpe jpeg jpf jpg jpx jxl mic mpo "
    "msp palm pam pbm pcd pcx pfm pgm pjp pjpeg png pnm ppm psd pxr qoi ras rgb rgba rle sgi spi "
    "sun tga tif tiff vda vst webp wmf xbm xpm xv");
const ExtSet SVG_EXTS = make_set("svg svgz");
const ExtSet PDF_EXTS = make_set("pdf ai");
const ExtSet EXR_EXTS = make_set("exr");
const ExtSet RGBE_EXTS = make_set("hdr pic rgbe xyze");
const ExtSet JXR_EXTS = make_set("hdp jxr wdp");
const ExtSet JLS_EXTS = make_set("jls");
const ExtSet PSB_EXTS = make_set("psb");
const ExtSet ZIPPED_EXTS = make_set("kra ora");
const ExtSet EXTRA_CODEC_EXTS = make_set("bcn j2k jhc jph ktx ktx2 lerc lerc2 ljpeg uhdr");
// Within one file, these constants are initialised in the order they are defined, so ALL_EXTS must
// stay below every set that make_union reads.
const ExtSet ALL_EXTS = make_union();
const ExtSet ANIMATED_EXTS = make_set("apng avif avifs flc fli gif heics heifs jxl png webp");

// If fewer entries than the array size were listed, the remaining ones would hold empty strings.
const std::array<SaveFormat, 14> SAVE_FORMATS = {{
    {QStringLiteral("JPEG"), QStringLiteral("jpg"), QStringLiteral("JPEG")},
    {QStringLiteral("PNG"), QStringLiteral("png"), QStringLiteral("PNG")},
    {QStringLiteral("WebP"), QStringLiteral("webp"), QStringLiteral("WEBP")},
    {QStringLiteral("AVIF"), QStringLiteral("avif"), QStringLiteral("AVIF")},
    {QStringLiteral("HEIC"), QStringLiteral("heic"), QStringLiteral("HEIF")},
    {QStringLiteral("JPEG XL"), QStringLiteral("jxl"), QStringLiteral("JXL")},
    {QStringLiteral("TIFF"), QStringLiteral("tif"), QStringLiteral("TIFF")},
    {QStringLiteral("BMP"), QStringLiteral("bmp"), QStringLiteral("BMP")},
    {QStringLiteral("GIF"), QStringLiteral("gif"), QStringLiteral("GIF")},
    {QStringLiteral("Ícone (ICO)"), QStringLiteral("ico"), QStringLiteral("ICO")},
    {QStringLiteral("QOI"), QStringLiteral("qoi"), QStringLiteral("QOI")},
    {QStringLiteral("TGA"), QStringLiteral("tga"), QStringLiteral("TGA")},
    {QStringLiteral("JPEG 2000"), QStringLiteral("jp2"), QStringLiteral("JPEG2000")},
    {QStringLiteral("PDF"), QStringLiteral("pdf"), QStringLiteral("PDF")},
}};

const std::array<FriendlyGroup, 5> FRIENDLY_GROUPS = {{
    {QStringLiteral("Fotos comuns"), QStringLiteral("JPEG, PNG, GIF, WebP, BMP, TIFF")},
    {QStringLiteral("Celular e modernos"),
     QStringLiteral("HEIC/HEIF (iPhone), AVIF, JPEG XL, QOI, JPEG 2000")},
    {QStringLiteral("RAW de câmera"),
     QStringLiteral("CR2, CR3, NEF, ARW, DNG, RAF, ORF, RW2, PEF, SRW e mais 30")},
    {QStringLiteral("Profissionais"),
     QStringLiteral("PSD, PSB, EXR, HDR, JPEG XR, JPEG-LS, DDS, TGA, SVG, PDF, AI, KRA, ORA")},
    {QStringLiteral("Ícones e outros"),
     QStringLiteral("ICO, CUR, ICNS, PCX, PPM/PGM/PBM, SGI, FITS, XBM, XPM, WMF/EMF")},
}};

// The dot may sit in a folder name: "/a.d/file" gives "d/file", "x.tar.GZ" gives "gz" and "x."
// gives an empty text.
QString ext_of(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    // QString::toLower applies the full Unicode case mapping.
    return path.mid(dot + 1).toLower();
}

// A path without a dot gives an empty extension, which no set holds, so it counts as unsupported.
bool is_supported(const QString& path) {
    return ALL_EXTS.contains(ext_of(path));
}

QString dialog_filter() {
    // std::set<QString> orders by UTF-16 code units, which matches code-point order for the
    // ASCII extensions of the registry.
    QStringList patterns;
    // Digits sort before letters, so the list opens with "*.3fr".
    for (const QString& ext : ALL_EXTS) patterns << QStringLiteral("*.") + ext;
    return QStringLiteral("Todas as imagens (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(");;Todos os arquivos (*)");
}

}  // namespace orvane::decoders
