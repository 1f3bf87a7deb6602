/*
 * Builds and parses the byte frames between the viewer and a helper. request_frame encodes a
 * request on the viewer's side. read_request_frame decodes one on the helper's side and checks
 * size limits before anything is allocated. reply_header writes the nine-byte start of a reply.
 */
#include "decoders/helpers/helper_frames.h"

#include <unistd.h>

#include <cerrno>

namespace orvane::decoders {

namespace {

constexpr quint64 ARGUMENT_LIMIT = quint64(1) << 20;
constexpr quint32 ARGUMENT_COUNT_LIMIT = 64;
constexpr quint64 INPUT_LIMIT = quint64(2) << 30;

void put(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

// A read can return fewer bytes than asked, so this loops and retries after a signal; end of input
// or an error gives false.
bool read_exactly(int fd, char* into, quint64 size) {
    quint64 done = 0;
    while (done < size) {
        const ssize_t n = read(fd, into + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += quint64(n);
    }
    return true;
}

std::optional<quint64> read_number(int fd, int bytes) {
    unsigned char raw[8];
    if (!read_exactly(fd, reinterpret_cast<char*>(raw), quint64(bytes))) return std::nullopt;
    quint64 value = 0;
    // Little-endian: the last byte read is the most significant.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | raw[i];
    return value;
}

std::optional<QByteArray> read_block(int fd, quint64 limit) {
    const std::optional<quint64> size = read_number(fd, 8);
    // The length is checked against the limit before the buffer is allocated, so a bogus length
    // fails instead of reserving memory.
    if (!size || *size > limit) return std::nullopt;
    QByteArray block(qsizetype(*size), Qt::Uninitialized);
    if (!read_exactly(fd, block.data(), *size)) return std::nullopt;
    return block;
}

}  // namespace

QByteArray request_frame(const QStringList& arguments, const QByteArray& input) {
    QByteArray out;
    put(out, quint64(arguments.size()), 4);
    for (const QString& argument : arguments) {
        const QByteArray bytes = argument.toUtf8();
        put(out, quint64(bytes.size()), 8);
        out.append(bytes);
    }
    put(out, quint64(input.size()), 8);
    out.append(input);
    return out;
}

std::optional<HelperRequestFrame> read_request_frame(int fd) {
    const std::optional<quint64> count = read_number(fd, 4);
    if (!count || *count > ARGUMENT_COUNT_LIMIT) return std::nullopt;
    HelperRequestFrame frame;
    for (quint64 i = 0; i < *count; ++i) {
        const std::optional<QByteArray> argument = read_block(fd, ARGUMENT_LIMIT);
        if (!argument) return std::nullopt;
        frame.arguments << QString::fromUtf8(*argument);
    }
    std::optional<QByteArray> input = read_block(fd, INPUT_LIMIT);
    if (!input) return std::nullopt;
    frame.input = std::move(*input);
    return frame;
}

QByteArray reply_header(bool done, quint64 length) {
    // One status byte and an eight-byte length make the nine bytes of REPLY_HEADER_SIZE.
    QByteArray out(1, done ? '\0' : '\1');
    put(out, length, 8);
    return out;
}

}  // namespace orvane::decoders
