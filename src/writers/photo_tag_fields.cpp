/*
 * Reads and writes a photo's rating and keywords in Exiv2 data owned by the caller. XMP is the
 * main store. EXIF and IPTC are read only when XMP lacks a value, and are written only where they
 * already hold one. PhotoTagFields keeps a reference to the XmpData and optional pointers to the
 * other two, so all must outlive it, and every change lands directly in them. set_keywords reads
 * the current keywords before writing so that the hierarchy can follow the change.
 */
#include "writers/photo_tag_fields.h"

#include <algorithm>

#include <exiv2/exiv2.hpp>

#include <QDateTime>

#include "decoders/metadata/tag_edit.h"
#include "writers/keyword_edit.h"

namespace orvane::viewer {

namespace {

const char* const XMP_RATING = "Xmp.xmp.Rating";
const char* const XMP_SUBJECT = "Xmp.dc.subject";
const char* const XMP_HIERARCHY = "Xmp.lr.hierarchicalSubject";
const char* const XMP_METADATA_DATE = "Xmp.xmp.MetadataDate";
const char* const EXIF_RATING = "Exif.Image.Rating";
const char* const EXIF_RATING_PERCENT = "Exif.Image.RatingPercent";
const char* const IPTC_KEYWORDS = "Iptc.Application2.Keywords";
const char* const IPTC_CHARSET = "Iptc.Envelope.CharacterSet";

// Decodes the Exiv2 string as UTF-8.
QString text_of(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns nothing when the key is absent and an empty list when it is present with no items, so
// callers can tell "not set" from "set to none".
std::optional<QStringList> xmp_list(const Exiv2::XmpData& xmp, const char* key) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end()) return std::nullopt;
    QStringList out;
    if (it->typeId() == Exiv2::xmpBag || it->typeId() == Exiv2::xmpSeq ||
        it->typeId() == Exiv2::xmpAlt) {
        for (long i = 0; i < it->count(); ++i) out.append(text_of(it->toString(i)));
    } else {
        // A plain text where a bag belongs: one keyword, or several a writer joined with commas.
        out = text_of(it->toString()).split(QLatin1Char(','));
    }
    return clean_keywords(out);
}

// Any existing value is erased first, so the key is written as a bag whatever type it had; each
// item is read into the bag in turn.
void set_bag(Exiv2::XmpData& xmp, const char* key, const QStringList& items) {
    const Exiv2::XmpKey xmp_key(key);
    const auto it = xmp.findKey(xmp_key);
    if (it != xmp.end()) xmp.erase(it);
    Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
    for (const QString& item : items) bag.read(item.toStdString());
    xmp.add(xmp_key, &bag);
}

void erase_key(Exiv2::XmpData& xmp, const char* key) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end()) xmp.erase(it);
}

// True when every character of every text is below 0x80; an empty list counts as ASCII.
bool ascii(const QStringList& texts) {
    return std::all_of(texts.begin(), texts.end(), [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    });
}

}  // namespace

PhotoTagFields::PhotoTagFields(Exiv2::XmpData& xmp, Exiv2::IptcData* iptc, Exiv2::ExifData* exif)
    : xmp_(xmp), iptc_(iptc), exif_(exif) {}

std::optional<int> PhotoTagFields::rating() const {
    std::optional<long> found;
    const auto it = xmp_.findKey(Exiv2::XmpKey(XMP_RATING));
    if (it != xmp_.end()) {
        // Some writers store fractions ("3.0"); the whole stars count.
        bool ok = false;
        const double value = text_of(it->toString()).trimmed().toDouble(&ok);
        // The fraction is cut toward zero, so "3.7" gives 3; text that does not parse falls
        // through to EXIF.
        if (ok) found = long(value);
    }
    if (!found && exif_) {
        const auto e = exif_->findKey(Exiv2::ExifKey(EXIF_RATING));
        // The EXIF tag counts only when it holds at least one value.
        if (e != exif_->end() && e->count() > 0) found = e->toLong();
    }
    if (!found) return std::nullopt;
    // Values outside the range are clamped, so 7 becomes MAX_RATING.
    return int(std::clamp<long>(*found, decoders::REJECTED, decoders::MAX_RATING));
}

std::optional<QStringList> PhotoTagFields::keywords() const {
    // A dc:subject that is present wins even when empty; IPTC is read only when it is absent.
    if (auto subject = xmp_list(xmp_, XMP_SUBJECT)) return subject;
    if (!iptc_) return std::nullopt;
    QStringList out;
    bool found = false;
    // IPTC stores one keyword per dataset, so every keywords dataset is gathered in order.
    for (const Exiv2::Iptcdatum& datum : *iptc_) {
        if (datum.key() != IPTC_KEYWORDS) continue;
        found = true;
        out.append(text_of(datum.toString()));
    }
    if (!found) return std::nullopt;
    return clean_keywords(out);
}

void PhotoTagFields::set_rating(int rating, bool keep_zero) {
    if (rating == 0 && !keep_zero)
        erase_key(xmp_, XMP_RATING);
    else
        xmp_[XMP_RATING] = std::to_string(rating);
    if (!exif_) return;
    // The EXIF rating (0..5, a reject as 0) and its percentage, where the file has them.
    const int stars = std::max(rating, 0);
    // Indexed by stars, so rating must be at most 5; for example, 3 stars give 50.
    static constexpr int PERCENT[] = {0, 1, 25, 50, 75, 99};
    const auto e = exif_->findKey(Exiv2::ExifKey(EXIF_RATING));
    // Only tags already present are changed; none is created.
    if (e != exif_->end()) e->setValue(std::to_string(stars));
    const auto p = exif_->findKey(Exiv2::ExifKey(EXIF_RATING_PERCENT));
    if (p != exif_->end()) p->setValue(std::to_string(PERCENT[stars]));
}

void PhotoTagFields::set_keywords(const QStringList& keywords, bool keep_empty) {
    // Read before any change, since it comes from dc:subject, which this method overwrites below.
    const QStringList before = this->keywords().value_or(QStringList());
    // The hierarchy is changed only when present, and is removed rather than left as an empty bag.
    if (const auto hierarchy = xmp_list(xmp_, XMP_HIERARCHY)) {
        const QStringList in_step = hierarchy_in_step(*hierarchy, before, keywords);
        if (in_step.isEmpty())
            erase_key(xmp_, XMP_HIERARCHY);
        else
            set_bag(xmp_, XMP_HIERARCHY, in_step);
    }
    if (keywords.isEmpty() && !keep_empty)
        erase_key(xmp_, XMP_SUBJECT);
    else
        set_bag(xmp_, XMP_SUBJECT, keywords);
    if (!iptc_) return;
    const bool had_iptc = std::any_of(iptc_->begin(), iptc_->end(), [](const Exiv2::Iptcdatum& d) {
        return d.key() == IPTC_KEYWORDS;
    });
    // IPTC keywords are written only over existing ones, so a record without them gets none.
    if (!had_iptc) return;
    // All old keyword datasets are removed, then one is added per keyword, in order.
    for (auto it = iptc_->begin(); it != iptc_->end();)
        it = it->key() == IPTC_KEYWORDS ? iptc_->erase(it) : it + 1;
    for (const QString& keyword : keywords) {
        Exiv2::Iptcdatum datum{Exiv2::IptcKey(IPTC_KEYWORDS)};
        datum.setValue(keyword.toStdString());
        iptc_->add(datum);
    }
    // IPTC texts are Latin-1 unless the record says UTF-8.
    if (!ascii(keywords) && iptc_->findKey(Exiv2::IptcKey(IPTC_CHARSET)) == iptc_->end())
        (*iptc_)[IPTC_CHARSET] = std::string("\x1b%G");
}

void PhotoTagFields::touch_metadata_date() {
    const auto it = xmp_.findKey(Exiv2::XmpKey(XMP_METADATA_DATE));
    // Only an existing date is updated; none is added.
    if (it == xmp_.end()) return;
    const QDateTime now = QDateTime::currentDateTime();
    // The local time is given its own UTC offset, so the ISO text states the offset rather than a
    // bare local time.
    it->setValue(now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString());
}

}  // namespace orvane::viewer
