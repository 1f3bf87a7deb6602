/*
 * Turns a JSON manifest into an Update that is offered only when every check passes, and decides
 * which installer addresses belong to a channel. UpdateChannel::at takes the host, port and folder
 * from the manifest's address. parse_update reads the manifest and resolves its url against that
 * address. It then applies trusted_url, the same test download_update repeats before fetching.
 * version_tuple both compares versions and rejects version text that could not safely become part
 * of a file name. A failing rule throws UpdateError; a manifest that is valid but not newer, or
 * any system but Windows, gives nothing.
 */
#include "updater/update_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "base/platform_flags.h"
#include "base/version.h"
#include "updater/json_member_text.h"

namespace orvane::updater {

namespace {

// Shared by version_tuple and parse_update, so a badly formed version and a manifest without a
// text version give the same message.
const QString INVALID_VERSION = QStringLiteral("Versão inválida no canal de atualização.");
// Code points kept from the release notes; first_characters cuts there without splitting a
// surrogate pair.
constexpr int MAX_NOTES = 4000;

// A JSON value that is not text, as text: null is empty, the rest in compact JSON form.
QString as_text(const QJsonValue& value) {
    // Text is returned unchanged and null or a missing member gives "", so a missing "url" or
    // "notes" becomes empty text rather than an error here.
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            return value.toVariant().toString();
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        default:
            return {};
    }
}

// The first `count` characters (code points, so that no surrogate pair is cut).
QString first_characters(const QString& text, int count) {
    qsizetype at = 0;
    // Each step takes one code point: two UTF-16 units for a valid high and low surrogate pair,
    // otherwise one. For "a😀b" and count 2, at goes 0 → 1 → 3, giving "a😀". A lone surrogate
    // counts as one character.
    for (int taken = 0; taken < count && at < text.size(); ++taken)
        at += (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
                  ? 2
                  : 1;
    return text.left(at);
}

// A JSON number of integer value: Qt keeps those as qlonglong (also when written 1.0 or 1e3).
bool json_integer(const QJsonValue& value, qint64& out) {
    if (!value.isDouble()) return false;
    const QVariant v = value.toVariant();
    // The type check decides. A fractional number such as 2.5 comes back as a double and is
    // refused here.
    if (v.typeId() != QMetaType::LongLong) return false;
    out = v.toLongLong();
    return true;
}

// A number's own text in integer form: digits, a sign at most, no fraction and no exponent (the
// parser keeps 1.0 and 1e3 as integers too).
bool written_as_integer(const std::optional<QByteArray>& text) {
    // Refuses "1.0", "1e3", "+5" and leading zeros such as "01". It checks the member's raw bytes,
    // because json_integer cannot tell "1000" from "1e3".
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("-?(0|[1-9][0-9]*)")));
    return text && form.match(QString::fromLatin1(*text)).hasMatch();
}

// A path segment that a server would resolve upwards or in place ("..", "."), after decoding
// and with either slash as separator.
bool has_dot_segment(const QString& decoded_path) {
    // Both '/' and '\' split segments, so "a\..\b" counts as having a dot segment.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString& segment : decoded_path.split(separators))
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) return true;
    return false;
}

}  // namespace

// IS_WIN is fixed at build time, so the result never changes while the program runs.
System running_system() {
    return IS_WIN ? System::Windows : System::Other;
}

UpdateChannel UpdateChannel::at(const QUrl& manifest_url) {
    UpdateChannel channel;
    channel.manifest_url = manifest_url;
    channel.host = manifest_url.host().toLower();
    channel.port = manifest_url.port(443);
    const QString path = manifest_url.path(QUrl::FullyEncoded);
    // Keeps the path up to and including its last '/'. "/pub/win/manifest.json" gives "/pub/win/".
    // The folder stays percent-encoded, as trusted_url compares it with an encoded path.
    channel.folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    return channel;
}

UpdateChannel UpdateChannel::official() {
    // Built once, on first use, from the address compiled into the program; later calls return
    // copies of it.
    static const UpdateChannel channel = at(QUrl(QString::fromUtf8(UPDATE_URL)));
    return channel;
}

std::array<int, 3> version_tuple(const QString& version) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,5})\\.([0-9]{1,5})\\.([0-9]{1,5})")));
    const QRegularExpressionMatch match = form.match(version);
    // Each part allows 1 to 5 digits, so toInt cannot overflow. The match is anchored, so " 1.2.3"
    // and "1.2.3-beta" are refused.
    if (!match.hasMatch()) throw UpdateError(INVALID_VERSION);
    // Returned as an array so callers can compare versions lexicographically by number: "1.10.0"
    // gives {1,10,0}, which is greater than {1,9,9}, unlike a text comparison.
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

bool trusted_url(const QString& url, const UpdateChannel& channel) {
    const QUrl parts(url, QUrl::StrictMode);
    // StrictMode refuses addresses with invalid characters or stray percent signs instead of
    // repairing them. An empty channel host rejects every address.
    if (!parts.isValid() || channel.host.isEmpty()) return false;
    if (parts.scheme().toLower() != QLatin1String("https")) return false;
    if (parts.host().toLower() != channel.host) return false;
    if (parts.port(443) != channel.port) return false;
    // Both the parsed user info and a raw '@' in the authority are checked, so a user name cannot
    // slip through in a form the parser files elsewhere.
    if (!parts.userInfo().isEmpty() || parts.authority().contains(QLatin1Char('@'))) return false;
    // The folder and the extension as written; dot segments also in their encoded forms.
    const QString path = parts.path(QUrl::FullyEncoded);
    // The prefix is tested on the encoded path and the dot segments on the decoded one.
    // "/pub/win/%2E%2E/x.exe" has the right prefix but decodes to "/pub/win/../x.exe", so it is
    // refused.
    if (!path.startsWith(channel.folder) || has_dot_segment(parts.path(QUrl::FullyDecoded)))
        return false;
    // The check is on the lower-cased encoded path, so ".EXE" passes but an encoded dot such as
    // "%2Eexe" does not. The query is not part of the path and does not affect this test.
    if (!path.toLower().endsWith(QLatin1String(".exe"))) return false;
    return parts.fragment().isEmpty();
}

std::optional<Update> parse_update(const QByteArray& manifest_text, const QString& running,
                                   System system, const UpdateChannel& channel) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(manifest_text, &error);
    // Malformed JSON throws on every system, because this check runs before the system check.
    if (doc.isNull())
        throw UpdateError(QStringLiteral("manifesto inválido: ") + error.errorString());
    // On any system but Windows the manifest's content is never read, so even a manifest without a
    // version gives nothing here.
    if (system != System::Windows) return std::nullopt;
    // A top-level array turns into an empty object at m, so its "version" is undefined. The
    // isObject test then rejects it with the version message.
    const QJsonValue manifest = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    const QJsonObject m = manifest.toObject();
    const QJsonValue version = m.value(QLatin1String("version"));
    if (!manifest.isObject() || !version.isString()) throw UpdateError(INVALID_VERSION);
    // The running version goes through version_tuple too, so a malformed running version throws
    // here. An equal version counts as not newer.
    if (version_tuple(version.toString()) <= version_tuple(running)) return std::nullopt;

    const QJsonValue platform = m.value(QLatin1String("platform"));
    // An absent platform is accepted; any value other than these two exact strings is refused,
    // including non-text values.
    if (!platform.isUndefined() && platform != QJsonValue(QStringLiteral("windows")) &&
        platform != QJsonValue(QStringLiteral("windows-x64")))
        throw UpdateError(QStringLiteral("A atualização não corresponde ao Windows."));

    const QString url = as_text(m.value(QLatin1String("url")));
    // A relative url such as "setup.exe" resolves into the manifest's folder. An empty url
    // resolves to the manifest's own address, which then has to pass trusted_url itself.
    const QString resolved = channel.manifest_url.resolved(QUrl(url)).toString(QUrl::FullyEncoded);
    if (!trusted_url(resolved, channel))
        throw UpdateError(QStringLiteral("O instalador não pertence ao canal oficial HTTPS."));

    static const QRegularExpression hex64(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    const QJsonValue sha = m.value(QLatin1String("sha256"));
    // Upper-case hex is accepted here; it is lower-cased when stored, to match the lower-case hex
    // digest that download_update computes.
    if (!sha.isString() || !hex64.match(sha.toString()).hasMatch())
        throw UpdateError(
            QStringLiteral("A atualização não contém uma verificação de integridade válida."));

    qint64 size = 0;
    // The parsed value and the raw text must both be integers. For "size": 1e3, json_integer gives
    // 1000 but the text "1e3" fails. The range then refuses 0 and anything above MAX_INSTALLER.
    if (!json_integer(m.value(QLatin1String("size")), size) ||
        !written_as_integer(member_text(manifest_text, QStringLiteral("size"))) || size < 1 ||
        size > MAX_INSTALLER)
        throw UpdateError(QStringLiteral("Tamanho inválido do instalador."));

    Update update;
    update.version = version.toString();
    // The resolved absolute address is stored, not the manifest's own text, so download_update
    // checks and fetches exactly what passed here.
    update.url = resolved;
    update.sha256 = sha.toString().toLower();
    update.size = size;
    // Notes that are numbers, arrays or objects become their JSON text instead of failing the
    // update.
    update.notes = first_characters(as_text(m.value(QLatin1String("notes"))), MAX_NOTES);
    return update;
}

}  // namespace orvane::updater
