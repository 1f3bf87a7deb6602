#pragma once

#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvane::viewer {

// Every typed settings key with its default. The type of the default decides how a stored value
// reads back (see Settings::get):
//   wheel_zooms true, upscale_small false, background "escuro", checker_alpha true,
//   slide_interval 4, wrap true, raw_full false, single_instance true, check_updates true,
//   confirm_delete true, confirm_overwrite true, show_thumbs true, show_info false,
//   sort_key "nome", sort_desc false, recent [] (list of text), gallery_card_width 220,
//   tags_write_to "arquivo" (where ratings and keywords are written: "arquivo" into the photo
//   where its format allows, "xmp" always into the XMP file beside it).
// Keys outside the table ("resume_after_update", "geometry") go through the same file untyped.
extern const QMap<QString, QVariant> DEFAULTS;

// The settings file "configuracoes.ini" in the data directory, in INI format, keys in the general
// section. Several instances may exist at once; each sees the others' writes once they are synced.
//
// Reading, by the type of the key's default:
//   boolean  true exactly for a stored boolean true, the text "true" or "1", or the integer 1;
//   integer  the stored value as a decimal integer (blanks allowed), else the default;
//   list     stored text parsed as a JSON array (not an array or not JSON: empty list); a value the
//            INI reader already split at commas is taken as it is;
//   other    the stored value unchanged; an absent key outside the table gives an invalid QVariant.
// Writing: list keys are stored as JSON text with ", " and ": " separators and non-ASCII characters
// unescaped; every other value is handed to QSettings unchanged.
class Settings {
  public:
    // Opens configuracoes.ini in orvane::app::data_dir(). Never fails: a missing file reads as
    // all defaults.
    Settings();
    // Opens the given INI file instead (tests, tools).
    explicit Settings(const QString& file_path);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The typed value of key (QVariant of type bool, int, QVariantList or as stored).
    QVariant get(const QString& key) const;
    // A list key takes a QStringList or QVariantList (anything else is stored as an empty list).
    void set(const QString& key, const QVariant& value);

    // Conveniences over get().
    bool get_bool(const QString& key) const { return get(key).toBool(); }
    int get_int(const QString& key) const { return get(key).toInt(); }
    QString get_string(const QString& key) const;
    // A list key as texts; elements that are not texts are skipped.
    QStringList get_list(const QString& key) const;

    // The underlying QSettings: used directly for "geometry" and for sync().
    mutable QSettings q;
};

// JSON text of a list with ", " and ": " separators and non-ASCII characters left unescaped.
QString list_to_json(const QVariantList& list);

}  // namespace orvane::viewer
