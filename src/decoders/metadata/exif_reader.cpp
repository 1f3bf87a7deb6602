/*
 * Wraps Exiv2's parsed EXIF data in a read-only reader that lets no exception escape. A reader
 * comes from a raw block (a leading "Exif\0\0" is stripped), from data already read with a file's
 * other metadata, or from a file. For a file, an empty Exiv2 result falls back to the block that
 * heif_exif_block pulls out of a HEIF container. Each reader holds its data through a shared
 * pointer to const, so copies share one parsed block. Every accessor looks the key up through find
 * and turns absence, a bad index or a library exception into an empty optional, false or 0.
 */
#include "decoders/metadata/exif_reader.h"

#include <cstring>
#include <mutex>

#include <exiv2/exiv2.hpp>

#include <QFile>

#include "base/regular_file.h"
#include "decoders/metadata/heif_exif.h"

namespace orvane::decoders {
namespace {

// A malformed key name can make the ExifKey constructor throw. That is caught here and reported as
// absent, the same as a key the block lacks.
const Exiv2::Exifdatum* find(const Exiv2::ExifData& data, const char* key) {
    try {
        auto it = data.findKey(Exiv2::ExifKey(key));
        if (it == data.end()) return nullptr;
        return &*it;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

// std::call_once runs the set-up a single time even when readers are created on several threads at
// once, and each factory calls it before parsing.
void initialize_exiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true);
#endif
    });
}

std::optional<ExifReader> ExifReader::from_blob(const QByteArray& blob) {
    initialize_exiv2();
    const char* start = blob.constData();
    qsizetype size = blob.size();
    // A 14-byte block that starts with the prefix keeps 8 bytes and passes the size check below; a
    // 13-byte one keeps 7 and gives no reader.
    if (size >= 6 && std::memcmp(start, "Exif\0\0", 6) == 0) {
        start += 6;
        size -= 6;
    }
    // Eight bytes is the size of a TIFF header (byte order, magic number, first directory offset),
    // so anything shorter cannot be parsed.
    if (size < 8) return std::nullopt;
    try {
        auto data = std::make_shared<Exiv2::ExifData>();
        Exiv2::ExifParser::decode(*data, reinterpret_cast<const Exiv2::byte*>(start),
                                  static_cast<uint32_t>(size));
        return ExifReader(std::move(data));
    } catch (...) {
        return std::nullopt;
    }
}

ExifReader ExifReader::from_data(const Exiv2::ExifData& data) {
    return ExifReader(std::make_shared<Exiv2::ExifData>(data));
}

std::optional<ExifReader> ExifReader::from_file(const QString& path) {
    // Directories, devices and missing paths give no reader before Exiv2 is touched.
    if (!app::is_regular_file(path)) return std::nullopt;
    initialize_exiv2();
    std::optional<ExifReader> found;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (image.get()) {
            image->readMetadata();
            found = ExifReader(std::make_shared<Exiv2::ExifData>(image->exifData()));
        }
    } catch (...) {
        // A failure while opening or reading leaves no reader, so the HEIF fallback below still
        // gets its turn.
        found.reset();
    }
    if (found && !found->empty()) return found;
    // Exiv2 misses the EXIF block of some HEIF files (those tagged after they were made, for
    // one); libheif finds what the container holds for its primary image.
    if (const std::optional<QByteArray> block = heif_exif_block(path)) {
        std::optional<ExifReader> from_container = from_blob(*block);
        if (from_container && !from_container->empty()) return from_container;
    }
    // When neither source yields tags, the Exiv2 reader is returned if there was one, so a caller
    // can get a reader whose empty() is true as well as nullopt.
    return found;
}

bool ExifReader::empty() const { return !data_ || data_->empty(); }

bool ExifReader::has(const char* key) const { return data_ && find(*data_, key); }

std::optional<QString> ExifReader::text(const char* key) const {
    if (!data_) return std::nullopt;
    const Exiv2::Exifdatum* datum = find(*data_, key);
    if (!datum) return std::nullopt;
    try {
        return QString::fromStdString(datum->toString());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<long> ExifReader::integer(const char* key, long n) const {
    if (!data_) return std::nullopt;
    const Exiv2::Exifdatum* datum = find(*data_, key);
    // The index is checked against the component count before toLong, so n = 2 on a two-component
    // tag gives nothing instead of reaching the library.
    if (!datum || n < 0 || n >= datum->count()) return std::nullopt;
    try {
        return datum->toLong(n);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> ExifReader::real(const char* key, long n) const {
    if (!data_) return std::nullopt;
    const Exiv2::Exifdatum* datum = find(*data_, key);
    if (!datum || n < 0 || n >= datum->count()) return std::nullopt;
    try {
        const Exiv2::TypeId type = datum->typeId();
        if (type == Exiv2::unsignedRational) {
            // Exiv2 hands every rational over as a signed pair, which turns a numerator past
            // 2^31 (GPS seconds with a fine denominator) negative: read the stored pair as is.
            const auto* stored = dynamic_cast<const Exiv2::URationalValue*>(&datum->value());
            if (!stored) return std::nullopt;
            // at() throws for a bad index, which the catch below turns into nothing. Read
            // unsigned, a numerator of 3000000000 over 1000000 gives 3000.0.
            const Exiv2::URational r = stored->value_.at(static_cast<size_t>(n));
            if (r.second == 0) return std::nullopt;
            return static_cast<double>(r.first) / static_cast<double>(r.second);
        }
        if (type == Exiv2::signedRational) {
            const Exiv2::Rational r = datum->toRational(n);
            if (r.second == 0) return std::nullopt;
            return static_cast<double>(r.first) / static_cast<double>(r.second);
        }
        // Integer, float and other numeric types go through toFloat, which yields a float and so
        // keeps fewer digits than the rational paths above.
        return static_cast<double>(datum->toFloat(n));
    } catch (...) {
        return std::nullopt;
    }
}

long ExifReader::count(const char* key) const {
    if (!data_) return 0;
    const Exiv2::Exifdatum* datum = find(*data_, key);
    return datum ? datum->count() : 0;
}

std::optional<QByteArray> ExifReader::bytes(const char* key) const {
    if (!data_) return std::nullopt;
    const Exiv2::Exifdatum* datum = find(*data_, key);
    if (!datum) return std::nullopt;
    try {
        // The buffer is sized to the value's full byte size before copy writes into it.
        QByteArray out(static_cast<qsizetype>(datum->size()), '\0');
        datum->copy(reinterpret_cast<Exiv2::byte*>(out.data()), Exiv2::invalidByteOrder);
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

bool ExifReader::is_textual(const char* key) const {
    if (!data_) return false;
    const Exiv2::Exifdatum* datum = find(*data_, key);
    if (!datum) return false;
    const Exiv2::TypeId type = datum->typeId();
    return type == Exiv2::asciiString || type == Exiv2::undefined ||
           type == Exiv2::unsignedByte || type == Exiv2::signedByte || type == Exiv2::string;
}

}  // namespace orvane::decoders
