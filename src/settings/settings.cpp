/*
 * Stores viewer settings in an INI file through QSettings. The type of each key's value in
 * DEFAULTS picks the conversion get applies to what was read, and a missing known key goes through
 * the same conversion as its default. List keys are written by set as JSON text built by hand-made
 * JSON writers, and read back by parsing that text. When the data directory cannot be found, the
 * store uses an empty file name.
 */
#include "settings/settings.h"

#include <cmath>
#include <exception>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "base/data_dir.h"

namespace orvane::viewer {
namespace {

const QString FILE_NAME = QStringLiteral("configuracoes.ini");

QString default_file() {
    try {
        return QDir(orvane::app::data_dir()).filePath(FILE_NAME);
    } catch (const std::exception&) {
        // Without a data directory the store keeps its values in memory for this run: QSettings
        // on an empty file name reads nothing and writes nowhere.
        return QString();
    }
}

bool is_integer_type(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

// Anything else reads as false: for example the text "yes", the integer 2, or a double.
bool read_bool(const QVariant& raw) {
    if (raw.typeId() == QMetaType::Bool) return raw.toBool();
    if (raw.typeId() == QMetaType::QString) {
        const QString s = raw.toString();
        return s == QLatin1String("true") || s == QLatin1String("1");
    }
    if (is_integer_type(raw)) return raw.toLongLong() == 1;
    return false;
}

// For integer types, toInt reports failure when the value does not fit, as with a stored
// 3000000000, and the default is used.
int read_int(const QVariant& raw, int fallback) {
    if (is_integer_type(raw)) {
        bool ok = false;
        const int v = raw.toInt(&ok);
        return ok ? v : fallback;
    }
    if (raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::Float) {
        // A value set in this process and not yet re-read from the file; a fraction would read
        // back from the file as unconvertible text, so it gives the default here too.
        const double d = raw.toDouble();
        // 4.0 gives 4, while 4.5, NaN and infinity give the default. The bound is symmetric, so
        // -2147483648.0 also gives the default.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) <= 2147483647.0) {
            return static_cast<int>(d);
        }
        return fallback;
    }
    if (raw.typeId() == QMetaType::QString || raw.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        // Blanks are trimmed and base 10 is forced, so " 12 " gives 12 while "0x10" and "1.5" give
        // the default.
        const int v = raw.toString().trimmed().toInt(&ok, 10);
        return ok ? v : fallback;
    }
    return fallback;
}

QVariantList read_list(const QVariant& raw) {
    // Text such as ["a", "b"] parses into two elements. Numbers inside the JSON come back as
    // doubles.
    if (raw.typeId() == QMetaType::QString || raw.typeId() == QMetaType::QByteArray) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(raw.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
        return doc.array().toVariantList();
    }
    if (raw.typeId() == QMetaType::QStringList || raw.typeId() == QMetaType::QVariantList) {
        return raw.toList();
    }
    return {};
}

QString json_string(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            case '\b':
                out += QLatin1String("\\b");
                break;
            case '\f':
                out += QLatin1String("\\f");
                break;
            default:
                if (c.unicode() < 0x20) {
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString json_value(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double d = v.toDouble();
            // Integral values under 1e15 print without a fraction, so 220.0 becomes "220". Other
            // values use 17 significant digits so they read back unchanged.
            if (d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
            return QString::number(d, 'g', 17);
        }
        case QJsonValue::String:
            return json_string(v.toString());
        case QJsonValue::Array: {
            QStringList parts;
            for (const QJsonValue& e : v.toArray()) parts << json_value(e);
            return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
        }
        case QJsonValue::Object: {
            const QJsonObject o = v.toObject();
            QStringList parts;
            for (auto it = o.begin(); it != o.end(); ++it) {
                parts << json_string(it.key()) + QLatin1String(": ") + json_value(it.value());
            }
            return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
        }
        default:
            return QStringLiteral("null");
    }
}

}  // namespace

// The type of each default chooses the read path in get: bool, int, QVariantList, or unchanged for
// the texts.
const QMap<QString, QVariant> DEFAULTS = {
    {QStringLiteral("wheel_zooms"), true},
    {QStringLiteral("upscale_small"), false},
    {QStringLiteral("background"), QStringLiteral("escuro")},
    {QStringLiteral("checker_alpha"), true},
    {QStringLiteral("slide_interval"), 4},
    {QStringLiteral("wrap"), true},
    {QStringLiteral("raw_full"), false},
    {QStringLiteral("single_instance"), true},
    {QStringLiteral("check_updates"), true},
    {QStringLiteral("confirm_delete"), true},
    {QStringLiteral("confirm_overwrite"), true},
    {QStringLiteral("show_thumbs"), true},
    {QStringLiteral("show_info"), false},
    {QStringLiteral("sort_key"), QStringLiteral("nome")},
    {QStringLiteral("sort_desc"), false},
    {QStringLiteral("recent"), QVariantList{}},
    {QStringLiteral("gallery_card_width"), 220},
    {QStringLiteral("tags_write_to"), QStringLiteral("arquivo")},
};

QString list_to_json(const QVariantList& list) {
    return json_value(QJsonArray::fromVariantList(list));
}

// default_file may give an empty name, in which case nothing is read from or written to disk.
Settings::Settings() : q(default_file(), QSettings::IniFormat) {}

Settings::Settings(const QString& file_path) : q(file_path, QSettings::IniFormat) {}

// A key outside the table comes back exactly as QSettings holds it, and is invalid when absent.
QVariant Settings::get(const QString& key) const {
    const auto def = DEFAULTS.constFind(key);
    if (def == DEFAULTS.constEnd()) return q.value(key);
    const QVariant raw = q.contains(key) ? q.value(key) : def.value();
    switch (def.value().typeId()) {
        case QMetaType::Bool:
            return read_bool(raw);
        case QMetaType::Int:
            return read_int(raw, def.value().toInt());
        case QMetaType::QVariantList:
            return read_list(raw);
        default:
            return raw;
    }
}

void Settings::set(const QString& key, const QVariant& value) {
    const auto def = DEFAULTS.constFind(key);
    // toList on a value that is not a list gives an empty list, which is stored as "[]".
    if (def != DEFAULTS.constEnd() && def.value().typeId() == QMetaType::QVariantList) {
        q.setValue(key, list_to_json(value.toList()));
        return;
    }
    q.setValue(key, value);
}

QString Settings::get_string(const QString& key) const {
    const QVariant v = get(key);
    // A value the INI reader split at commas is joined again with ", ".
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

// Elements that are not texts are dropped, so [1, "a"] gives ["a"].
QStringList Settings::get_list(const QString& key) const {
    QStringList out;
    for (const QVariant& e : get(key).toList()) {
        if (e.typeId() == QMetaType::QString) out << e.toString();
    }
    return out;
}

}  // namespace orvane::viewer
