/*
 * Builds and reads a helper's reply as tagged parts. A reply is built with add and pack, which
 * writes "ORH1", then each part's tag, its 8-byte little-endian length and its bytes. unpack
 * checks that framing and keeps only each body's offset and length into the shared packed bytes,
 * without copying. part and part_view search both the parts from add and the places from unpack.
 * When a tag repeats, the first match is returned.
 */
#include "decoders/helpers/helper_reply.h"

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// The four letters of a tag; the literal's fifth char, its terminator, is never stored.
constexpr qsizetype TAG = 4;
constexpr qsizetype LENGTH = 8;

}  // namespace

void HelperReply::add(const char (&tag)[5], QByteArray bytes) {
    parts_.emplace_back(QByteArray(tag, TAG), std::move(bytes));
}

QByteArray HelperReply::pack() const {
    // Starts at 4 for "ORH1" so that reserve sizes the output exactly and append never
    // reallocates.
    qsizetype size = 4;
    for (const auto& [tag, bytes] : parts_) size += TAG + LENGTH + bytes.size();
    QByteArray out;
    out.reserve(size);
    out.append("ORH1");
    for (const auto& [tag, bytes] : parts_) {
        out.append(tag);
        const auto length = std::uint64_t(bytes.size());
        // Least significant byte first: a length of 300 is written as 2C 01 00 00 00 00 00 00.
        for (int i = 0; i < LENGTH; ++i) out.append(char((length >> (8 * i)) & 0xff));
        out.append(bytes);
    }
    return out;
}

HelperReply HelperReply::unpack(const QByteArray& bytes) {
    const auto bad = [] { return LoadError(QStringLiteral("resposta inválida do decodificador")); };
    if (!bytes.startsWith("ORH1")) throw bad();
    HelperReply reply;
    reply.packed_ = bytes;
    qsizetype at = 4;
    while (at < bytes.size()) {
        // A trailing fragment shorter than a tag plus a length is rejected before any length byte
        // is read.
        if (bytes.size() - at < TAG + LENGTH) throw bad();
        std::uint64_t length = 0;
        // Reads from the last byte down, so the first stored byte ends least significant, which
        // mirrors pack.
        for (int i = LENGTH - 1; i >= 0; --i)
            length = (length << 8) | std::uint8_t(bytes[at + TAG + i]);
        const qsizetype body = at + TAG + LENGTH;
        // Compared as unsigned 64-bit before the cast, so a huge stored length cannot wrap into a
        // small qsizetype. A bare "ORH1" yields a reply with no parts.
        if (length > std::uint64_t(bytes.size() - body)) throw bad();
        reply.places_.emplace_back(bytes.mid(at, TAG), std::pair(body, qsizetype(length)));
        at = body + qsizetype(length);
    }
    return reply;
}

std::optional<QByteArray> HelperReply::part(const char (&tag)[5]) const {
    for (const auto& [name, bytes] : parts_)
        if (name == QByteArrayView(tag, TAG)) return bytes;
    for (const auto& [name, place] : places_)
        if (name == QByteArrayView(tag, TAG)) return packed_.mid(place.first, place.second);
    return std::nullopt;
}

// Looks at unpacked places first, and the view points into packed_. An absent tag gives an empty
// view, indistinguishable from an empty part.
QByteArrayView HelperReply::part_view(const char (&tag)[5]) const {
    for (const auto& [name, place] : places_)
        if (name == QByteArrayView(tag, TAG))
            return QByteArrayView(packed_.constData() + place.first, place.second);
    for (const auto& [name, bytes] : parts_)
        if (name == QByteArrayView(tag, TAG)) return QByteArrayView(bytes);
    return {};
}

}  // namespace orvane::decoders
