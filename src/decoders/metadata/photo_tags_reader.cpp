/*
 * Turns the EXIF, XMP and IPTC data that Exiv2 parsed from a photo into one PhotoTags.
 * read_photo_tags reads EXIF into one record and XMP into another, and feeds the XMP and IPTC
 * keywords through one shared Keywords collector so repeats across both blocks drop out. The XMP
 * record is the base and the EXIF record is overlaid on it, so EXIF wins wherever it has a value,
 * except the rating, which XMP keeps. Each block is read inside its own try, so a throw in one
 * keeps what the others gave. read_sidecar_tags parses a sidecar file as XMP and sends it down the
 * same path with empty EXIF and IPTC.
 */
#include "decoders/metadata/photo_tags_reader.h"

#include <cmath>

#include <exiv2/exiv2.hpp>

#include <QFile>
#include <QStringDecoder>

#include "base/log.h"
#include "base/regular_file.h"
#include "decoders/metadata/exif_reader.h"

namespace orvane::decoders {
namespace {

// A function-local static, built on the first call and shared by every later one.
const app::Logger& log() {
    static const app::Logger logger(QStringLiteral("orvanephotos.metadata"));
    return logger;
}

// A sidecar larger than this is no XMP packet of a photo.
constexpr qint64 LARGEST_SIDECAR = 16 * 1024 * 1024;

// Trims, drops trailing NULs, then trims again, because padding spaces can sit before the NULs:
// "Canon \0\0" trims to itself, loses its NULs to "Canon " and trims to "Canon". Text that is
// empty after this is reported as absent.
std::optional<QString> non_empty(QString text) {
    text = text.trimmed();
    // Text tags are often padded with NULs up to their stored length.
    while (!text.isEmpty() && text.back() == QChar(0)) text.chop(1);
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<double> positive(double value) {
    // NaN, infinities, zero and negative values count as absent, so a zero exposure or aperture is
    // never stored.
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

// "28/10", "2.8" or "50": the number XMP writes for an EXIF rational.
std::optional<double> xmp_number(const QString& text) {
    // With a slash both halves must parse and the denominator be non-zero: "28/10" gives 2.8,
    // "1/0" and "a/2" give nothing. Without one, "-3" parses but positive() drops it.
    const qsizetype slash = text.indexOf(u'/');
    bool ok = false;
    if (slash < 0) {
        const double value = text.trimmed().toDouble(&ok);
        return ok ? positive(value) : std::nullopt;
    }
    bool ok_denominator = false;
    const double numerator = text.left(slash).trimmed().toDouble(&ok);
    const double denominator = text.mid(slash + 1).trimmed().toDouble(&ok_denominator);
    if (!ok || !ok_denominator || denominator == 0) return std::nullopt;
    return positive(numerator / denominator);
}

// A make and model as one name, the make once ("Canon" + "Canon EOS R6" is "Canon EOS R6";
// "NIKON CORPORATION" + "NIKON D750" is "NIKON D750").
std::optional<QString> camera_name(const std::optional<QString>& make,
                                   const std::optional<QString>& model) {
    // Only the make's first word is compared, case-insensitively, with the model's start. With no
    // match both are joined: "Sony" + "ILCE-7M3" gives "Sony ILCE-7M3". When one is absent, the
    // other is returned as it is.
    if (!model) return make;
    if (!make) return model;
    const QString first_word = make->section(u' ', 0, 0);
    if (model->startsWith(first_word, Qt::CaseInsensitive)) return model;
    return *make + u' ' + *model;
}

// Lens names that makernotes give for a lens they do not know.
bool unknown_lens(const QString& name) {
    // Names that begin with "(" or "----" match by their start; "unknown" and "n/a" match only as
    // the whole name, in any case, so "Unknown lens" is kept.
    return name.startsWith(u'(') ||
           name.compare(QStringLiteral("unknown"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("n/a"), Qt::CaseInsensitive) == 0 ||
           name == QStringLiteral("0") || name.startsWith(QStringLiteral("----"));
}

QString text_of(const std::string& bytes) {
    // A fresh decoder for each call, so hasError reflects this text only. Latin-1 maps every byte
    // to a character, so the fallback always yields text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QByteArray raw = QByteArray::fromStdString(bytes);
    QString text = utf8.decode(raw);
    // IPTC written without a character set is usually Latin-1.
    if (utf8.hasError()) text = QString::fromLatin1(raw);
    return text;
}

// Gathers keywords in the order they are first seen. Repeats are found by their case-folded form,
// kept in seen_ beside list_, and the first spelling wins: "Beach" then "beach" leaves only
// "Beach". Blank entries are dropped by non_empty.
class Keywords {
  public:
    void add(const QString& keyword) {
        const std::optional<QString> text = non_empty(keyword);
        if (!text) return;
        const QString folded = text->toCaseFolded();
        if (seen_.contains(folded)) return;
        seen_ << folded;
        list_ << *text;
    }
    QStringList list_;

  private:
    QStringList seen_;
};

void read_exif(const Exiv2::ExifData& exif, PhotoTags& tags) {
    // An empty block leaves every field of `tags` as it was.
    if (exif.empty()) return;
    auto text = [&](Exiv2::ExifData::const_iterator it) -> std::optional<QString> {
        if (it == exif.end()) return std::nullopt;
        return non_empty(QString::fromStdString(it->toString()));
    };
    auto real = [&](Exiv2::ExifData::const_iterator it) -> std::optional<double> {
        // A missing tag or one with no values gives nothing, so toRational(0) and toFloat(0) are
        // only called on a first value that exists.
        if (it == exif.end() || it->count() == 0) return std::nullopt;
        const Exiv2::TypeId type = it->typeId();
        if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
            // As a fraction, not through a float: 1/250 s stays 0.004.
            const Exiv2::Rational r = it->toRational(0);
            // A zero denominator counts as absent rather than being divided by.
            if (r.second == 0) return std::nullopt;
            return positive(static_cast<double>(r.first) / static_cast<double>(r.second));
        }
        return positive(static_cast<double>(it->toFloat(0)));
    };
    // Uses Exiv2's lookups for make and model, which may consult more than one tag; when both are
    // absent, camera stays absent.
    tags.camera = camera_name(text(Exiv2::make(exif)), text(Exiv2::model(exif)));
    // The camera's own lens text first: Exiv2's makernote tables may give another lens of the
    // same number.
    auto lens = exif.findKey(Exiv2::ExifKey("Exif.Photo.LensModel"));
    // A LensModel tag that is blank after trimming counts as missing, and Exiv2's lens lookup is
    // tried instead.
    if (lens == exif.end() || !text(lens)) lens = Exiv2::lensName(exif);
    if (lens != exif.end()) {
        // Makernote lens numbers are named by their print form.
        std::optional<QString> name = non_empty(QString::fromStdString(lens->print(&exif)));
        // Placeholder names such as "(Unknown)" or "----" leave the lens absent.
        if (name && !unknown_lens(*name)) tags.lens = name;
    }
    tags.focal_length = real(Exiv2::focalLength(exif));
    tags.aperture = real(Exiv2::fNumber(exif));
    tags.exposure = real(Exiv2::exposureTime(exif));
    // Windows and some cameras keep a rating in the main directory (0 to 5 stars).
    const auto rating = exif.findKey(Exiv2::ExifKey("Exif.Image.Rating"));
    // Values outside -1..5 are ignored, not clamped, so a value like 99 leaves the rating absent.
    if (rating != exif.end() && rating->count() > 0) {
        const long stars = rating->toLong(0);
        if (stars >= -1 && stars <= 5) tags.rating = static_cast<int>(stars);
    }
    const auto iso = Exiv2::isoSpeed(exif);
    if (iso != exif.end() && iso->count() > 0) {
        const long value = iso->toLong(0);
        // Only values from 1 to 65534 are kept; 0 and 65535 are dropped.
        if (value > 0 && value < 65535) tags.iso = static_cast<int>(value);
    }
}

// Walks every XMP entry once. A later entry of the same kind overwrites an earlier one. Make and
// model are held until the loop ends because they may come in either order, and only then are they
// joined through camera_name.
void read_xmp(const Exiv2::XmpData& xmp, PhotoTags& tags, Keywords& keywords) {
    std::optional<QString> make;
    std::optional<QString> model;
    for (const Exiv2::Xmpdatum& datum : xmp) {
        const std::string key = datum.key();
        const QString value = QString::fromStdString(datum.toString());
        if (key == "Xmp.xmp.Rating") {
            bool ok = false;
            const double rating = value.trimmed().toDouble(&ok);
            // Writers use -1 for a rejected photo; some write other negative numbers for it.
            if (ok && std::isfinite(rating))
                tags.rating = rating < 0 ? -1 : std::min(5, static_cast<int>(std::lround(rating)));
        } else if (key == "Xmp.dc.subject" || key == "Xmp.lr.hierarchicalSubject") {
            // Set even when the tag holds no items, so an empty keyword list still replaces the
            // record's list in overlay.
            tags.keywords_found = true;
            const bool paths = key == "Xmp.lr.hierarchicalSubject";
            // A hierarchical path keeps only its leaf: "Places|Brazil|Recife" adds "Recife". A
            // path without "|" is added whole.
            for (long i = 0; i < datum.count(); ++i) {
                const QString item = QString::fromStdString(datum.toString(i));
                if (!paths) {
                    keywords.add(item);
                } else if (!item.startsWith(QStringLiteral("darktable|"))) {
                    // darktable keeps its own bookkeeping (formats, history) under its name.
                    keywords.add(item.section(u'|', -1));
                }
            }
        } else if (key == "Xmp.tiff.Make") {
            make = non_empty(value);
        } else if (key == "Xmp.tiff.Model") {
            model = non_empty(value);
        } else if (key == "Xmp.exifEX.LensModel" || (key == "Xmp.aux.Lens" && !tags.lens)) {
            // exifEX.LensModel is always taken. aux.Lens is taken only while no lens is set, so
            // its result depends on order: a LensModel entry later in the block overwrites it, and
            // an aux.Lens entry after a LensModel is skipped.
            if (std::optional<QString> lens = non_empty(value); lens && !unknown_lens(*lens))
                tags.lens = lens;
        } else if (key == "Xmp.exif.FocalLength") {
            tags.focal_length = xmp_number(value);
        } else if (key == "Xmp.exif.FNumber") {
            tags.aperture = xmp_number(value);
        } else if (key == "Xmp.exif.ExposureTime") {
            tags.exposure = xmp_number(value);
        } else if (key == "Xmp.exif.ISOSpeedRatings" ||
                   key == "Xmp.exifEX.PhotographicSensitivity") {
            // Only the first value is read. A fraction such as "400/1" is accepted and truncated
            // to int, and values from 65535 up are dropped.
            const std::optional<double> iso =
                xmp_number(QString::fromStdString(datum.count() > 0 ? datum.toString(0) : ""));
            if (iso && *iso < 65535) tags.iso = static_cast<int>(*iso);
        }
    }
    // When both are missing, camera stays absent, so the EXIF camera survives the overlay.
    if (make || model) tags.camera = camera_name(make, model);
}

}  // namespace

PhotoTags read_photo_tags(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp,
                          const Exiv2::IptcData& iptc) {
    PhotoTags tags;
    try {
        // read_exif writes into `tags` as it goes, so fields read before a throw are kept.
        read_exif(exif, tags);
    } catch (const std::exception& error) {
        log().warning(QStringLiteral("EXIF ilegível: ") + QString::fromUtf8(error.what()));
    }
    // XMP fills what EXIF lacks (a camera's EXIF is the original record).
    PhotoTags from_xmp;
    Keywords keywords;
    try {
        read_xmp(xmp, from_xmp, keywords);
    } catch (const std::exception& error) {
        log().warning(QStringLiteral("XMP ilegível: ") + QString::fromUtf8(error.what()));
    }
    try {
        for (const Exiv2::Iptcdatum& datum : iptc) {
            if (datum.key() != "Iptc.Application2.Keywords") continue;
            keywords.add(text_of(datum.toString()));
            // Marked on the XMP record because that record carries the merged keyword list; the
            // EXIF record's flag stays false, so overlay never replaces these keywords.
            from_xmp.keywords_found = true;
        }
    } catch (const std::exception& error) {
        log().warning(QStringLiteral("IPTC ilegível: ") + QString::fromUtf8(error.what()));
    }
    // The list is assigned once, after all three sources, in XMP-then-IPTC first-seen order.
    from_xmp.keywords = keywords.list_;
    PhotoTags result = from_xmp;
    // For example, EXIF focal length 50 and XMP 35 give 50; EXIF with no lens and an XMP lens keep
    // the XMP lens.
    result.overlay(tags);
    // The XMP rating is the one that programs keep up to date.
    if (from_xmp.rating) result.rating = from_xmp.rating;
    return result;
}

PhotoTags read_sidecar_tags(const QString& path) {
    // A missing path or anything other than a regular file gives empty tags without a log line.
    if (!app::is_regular_file(path)) return {};
    QFile file(path);
    // The size is checked before opening, so an oversized file is never read into memory.
    if (file.size() > LARGEST_SIDECAR || !file.open(QIODevice::ReadOnly)) {
        log().warning(QStringLiteral("Arquivo XMP ao lado não lido: ") + path);
        return {};
    }
    const QByteArray packet = file.readAll();
    // Called before the XMP parser is used; an empty record is returned on a parse error or a
    // throw.
    initialize_exiv2();
    try {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0) {
            log().warning(QStringLiteral("XMP malformado ignorado: ") + path);
            return {};
        }
        return read_photo_tags(Exiv2::ExifData(), xmp, Exiv2::IptcData());
    } catch (const std::exception& error) {
        log().warning(QStringLiteral("XMP malformado ignorado: %1: %2")
                          .arg(path, QString::fromUtf8(error.what())));
        return {};
    }
}

}  // namespace orvane::decoders
