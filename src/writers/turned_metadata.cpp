/*
 * Carries a photo's EXIF, XMP and IPTC through a lossless turn or a pixel edit, using Exiv2. The
 * two read functions and from_blocks fill the hidden Data. apply_turn or apply_edit then rewrite
 * the orientation, the stated dimensions and the EXIF thumbnail, and written_into, exif_block and
 * xmp_packet hand the result to the writers. libvips decodes and re-encodes the thumbnails, and
 * its errors are cleared once caught. A read that fails yields an empty object rather than an
 * error.
 */
#include "writers/turned_metadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>

#include <QFile>

#include "decoders/metadata/exif_reader.h"
#include "writers/atomic_replace.h"
#include "writers/vips_turn.h"

namespace orvane::viewer {

// Keeping the Exiv2 types behind d_ keeps them out of the header, which includes no Exiv2 header.
struct TurnedMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
};

namespace {

// Exiv2 takes byte pointers; the pointer is valid only while the QByteArray lives unchanged.
const Exiv2::byte* bytes_of(const QByteArray& data) {
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

// Sets key to value when the property is present.
void update(Exiv2::XmpData& data, const char* key, const std::string& value) {
    const auto found = data.findKey(Exiv2::XmpKey(key));
    // An absent property is not added, so a file without XMP dimensions gets none.
    if (found != data.end()) found->setValue(value);
}

// Returns dots per inch, converting when ResolutionUnit is 3 (centimetres in EXIF); a missing unit
// counts as 2 (inches). Example: 118 dots per centimetre gives 118 * 2.54 = 299.72. A zero,
// negative or NaN resolution gives 0.
double dpi(const Exiv2::ExifData& exif, const char* key) {
    const auto value = exif.findKey(Exiv2::ExifKey(key));
    if (value == exif.end() || value->count() == 0) return 0;
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    const long u = unit == exif.end() || unit->count() == 0 ? 2 : unit->toLong();
    const double v = value->toFloat();
    if (!(v > 0)) return 0;
    return u == 3 ? v * 2.54 : v;
}

// The EXIF thumbnail (a small JPEG in IFD1) turned like the picture.
void turn_thumbnail(Exiv2::ExifData& exif, Turn turn) {
    if (turn == Turn::None) return;
    const Exiv2::DataBuf old = Exiv2::ExifThumbC(exif).copy();
    // Only a JPEG thumbnail is turned; an empty or non-JPEG one is left as it is.
    if (old.size_ == 0 || std::string(Exiv2::ExifThumbC(exif).mimeType()) != "image/jpeg") return;
    try {
        const vips::VImage thumb = vips::VImage::new_from_buffer(old.pData_, size_t(old.size_), "");
        VipsBlob* blob =
            turned_image(thumb, turn)
                .jpegsave_buffer(vips::VImage::option()->set("Q", 90)->set("strip", true));
        size_t size = 0;
        const auto* data = static_cast<const Exiv2::byte*>(vips_blob_get(blob, &size));
        Exiv2::ExifThumb(exif).setJpegThumbnail(data, long(size));
        vips_area_unref(VIPS_AREA(blob));
    } catch (const vips::VError&) {
        // A thumbnail that cannot be read is left as it was.
        vips_error_clear();
    }
}

// A JPEG thumbnail of picture as large as the one it replaces (160 pixels on its long side when
// that is unknown): sRGB, no alpha, no metadata of its own.
QByteArray thumbnail_of(const vips::VImage& picture, int long_side) {
    // The picture holds its pixels as they are to be shown, whatever orientation it still states.
    vips::VImage thumb = picture.thumbnail_image(long_side > 0 ? long_side : 160,
                                                 vips::VImage::option()->set("no_rotate", true));
    // JPEG holds no alpha, so transparency is flattened first.
    if (thumb.has_alpha()) thumb = thumb.flatten();
    const VipsInterpretation kind = thumb.interpretation();
    // Any other interpretation is converted so that the encoder gets sRGB or grey.
    if (kind != VIPS_INTERPRETATION_sRGB && kind != VIPS_INTERPRETATION_B_W)
        thumb = thumb.colourspace(VIPS_INTERPRETATION_sRGB);
    // The cast comes after the colour conversion so that the samples end up 8-bit.
    if (thumb.format() != VIPS_FORMAT_UCHAR) thumb = thumb.cast(VIPS_FORMAT_UCHAR);
    VipsBlob* blob =
        thumb.jpegsave_buffer(vips::VImage::option()->set("Q", 90)->set("strip", true));
    size_t size = 0;
    const auto* data = static_cast<const char*>(vips_blob_get(blob, &size));
    QByteArray out(data, qsizetype(size));
    vips_area_unref(VIPS_AREA(blob));
    return out;
}

// The long side of the EXIF thumbnail; 0 when there is none or it cannot be read.
int thumbnail_long_side(const Exiv2::DataBuf& thumb) {
    try {
        const vips::VImage image =
            vips::VImage::new_from_buffer(thumb.pData_, size_t(thumb.size_), "");
        // Example: a 160 x 120 thumbnail gives 160.
        return std::max(image.width(), image.height());
    } catch (const vips::VError&) {
        vips_error_clear();
        return 0;
    }
}

// Reads the metadata of the image that open gives; false when it cannot be read (no image: true,
// and nothing read).
template <typename Open>
bool read_metadata(Open open, Exiv2::ExifData& exif, Exiv2::XmpData& xmp, Exiv2::IptcData& iptc) {
    decoders::initialize_exiv2();
    try {
        auto image = open();
        // A null image from ImageFactory::open counts as an image with no metadata, not as a
        // failure.
        if (!image.get()) return true;
        image->readMetadata();
        exif = image->exifData();
        xmp = image->xmpData();
        iptc = image->iptcData();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TurnedMetadata::TurnedMetadata() : d_(std::make_unique<Data>()) {}
TurnedMetadata::~TurnedMetadata() = default;
TurnedMetadata::TurnedMetadata(TurnedMetadata&&) noexcept = default;
TurnedMetadata& TurnedMetadata::operator=(TurnedMetadata&&) noexcept = default;

TurnedMetadata TurnedMetadata::read(const QString& path) {
    TurnedMetadata out;
    // On failure a fresh object is returned, dropping anything read in part.
    if (!read_metadata(
            [&] { return Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()); },
            out.d_->exif, out.d_->xmp, out.d_->iptc))
        return TurnedMetadata();
    return out;
}

TurnedMetadata TurnedMetadata::read(const QByteArray& encoded) {
    TurnedMetadata out;
    if (!read_metadata(
            [&] { return Exiv2::ImageFactory::open(bytes_of(encoded), long(encoded.size())); },
            out.d_->exif, out.d_->xmp, out.d_->iptc))
        return TurnedMetadata();
    return out;
}

// Each block is decoded on its own, so a bad EXIF block leaves the EXIF empty without losing the
// XMP, and the other way round. A nonzero result from XmpParser::decode also empties the XMP.
TurnedMetadata TurnedMetadata::from_blocks(const QByteArray& exif, const QByteArray& xmp) {
    decoders::initialize_exiv2();
    TurnedMetadata out;
    try {
        if (!exif.isEmpty())
            Exiv2::ExifParser::decode(out.d_->exif, bytes_of(exif), uint32_t(exif.size()));
    } catch (const std::exception&) {
        out.d_->exif.clear();
    }
    try {
        if (!xmp.isEmpty() && Exiv2::XmpParser::decode(out.d_->xmp, xmp.toStdString()) != 0)
            out.d_->xmp.clear();
    } catch (const std::exception&) {
        out.d_->xmp.clear();
    }
    return out;
}

bool TurnedMetadata::empty() const {
    return d_->exif.empty() && d_->xmp.empty() && d_->iptc.empty();
}

void TurnedMetadata::apply_turn(Turn turn, int width, int height) {
    Exiv2::ExifData& exif = d_->exif;
    if (!exif.empty()) {
        // Orientation 1 is written only into existing EXIF, so a photo without EXIF gains no block
        // just for it.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        // The presence of PixelXDimension alone decides whether both dimensions are written;
        // PixelYDimension is written even when it was absent.
        if (exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")) != exif.end()) {
            exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
            exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
        }
        // The thumbnail's stored pixels get the same turn, so it matches the new picture.
        turn_thumbnail(exif, turn);
    }
    Exiv2::XmpData& xmp = d_->xmp;
    update(xmp, "Xmp.tiff.Orientation", "1");
    update(xmp, "Xmp.tiff.ImageWidth", std::to_string(width));
    update(xmp, "Xmp.tiff.ImageLength", std::to_string(height));
    update(xmp, "Xmp.exif.PixelXDimension", std::to_string(width));
    update(xmp, "Xmp.exif.PixelYDimension", std::to_string(height));
}

void TurnedMetadata::apply_edit(const vips::VImage& result) {
    // Turn::None leaves the thumbnail untouched here; the steps below replace it from result.
    apply_turn(Turn::None, result.width(), result.height());
    Exiv2::ExifData& exif = d_->exif;
    const Exiv2::DataBuf old = Exiv2::ExifThumbC(exif).copy();
    // A photo without a thumbnail gets none.
    if (old.size_ == 0) return;
    try {
        // The new thumbnail takes the old one's long side, or 160 when the old one cannot be read.
        const QByteArray thumb = thumbnail_of(result, thumbnail_long_side(old));
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.data()),
                                                long(thumb.size()));
    } catch (const vips::VError&) {
        vips_error_clear();
        Exiv2::ExifThumb(exif).erase();
    }
}

// Opens encoded in memory, reads its current metadata, replaces all three kinds with these,
// writes, and returns the whole in-memory file. An Exiv2 error becomes a SaveError carrying its
// text, and so does a format Exiv2 cannot open.
QByteArray TurnedMetadata::written_into(const QByteArray& encoded) const {
    decoders::initialize_exiv2();
    try {
        auto image = Exiv2::ImageFactory::open(bytes_of(encoded), long(encoded.size()));
        if (!image.get()) throw SaveError(QStringLiteral("formato sem metadados graváveis"));
        image->readMetadata();
        image->setExifData(d_->exif);
        image->setXmpData(d_->xmp);
        image->setIptcData(d_->iptc);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // The io is rewound so that the read covers the file from its first byte.
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf all = io.read(long(io.size()));
        return QByteArray(reinterpret_cast<const char*>(all.pData_), qsizetype(all.size_));
    } catch (const Exiv2::AnyError& error) {
        throw SaveError(QStringLiteral("falha ao gravar os metadados: ") +
                        QString::fromStdString(error.what()));
    }
}

QByteArray TurnedMetadata::exif_block() const {
    if (d_->exif.empty()) return {};
    Exiv2::Blob blob;
    // The block is always encoded little-endian, whatever order the source used.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, d_->exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

QByteArray TurnedMetadata::xmp_packet() const {
    if (d_->xmp.empty()) return {};
    std::string packet;
    // A failed encoding yields an empty packet, as if there were no XMP.
    if (Exiv2::XmpParser::encode(packet, d_->xmp) != 0) return {};
    return QByteArray::fromStdString(packet);
}

double TurnedMetadata::x_dpi() const {
    return dpi(d_->exif, "Exif.Image.XResolution");
}

double TurnedMetadata::y_dpi() const {
    return dpi(d_->exif, "Exif.Image.YResolution");
}

// The names are compared exactly, so case matters: "jpeg" gives false.
bool metadata_writable(const QString& format) {
    return format == QLatin1String("JPEG") || format == QLatin1String("PNG") ||
           format == QLatin1String("WEBP") || format == QLatin1String("TIFF");
}

}  // namespace orvane::viewer
