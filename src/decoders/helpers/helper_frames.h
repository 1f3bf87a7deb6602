#pragma once

#include <optional>

#include <QByteArray>
#include <QStringList>

namespace orvane::decoders {

// The frames between the viewer and a helper program that serves request after request on one
// connection (its standard input and output). A request: the argument count (little-endian
// 32-bit), each argument and then the input as a length (little-endian 64-bit) and its bytes. A
// reply: one status byte (0 done, 1 refused with a text), the length and the bytes.
QByteArray request_frame(const QStringList& arguments, const QByteArray& input);

struct HelperRequestFrame {
    QStringList arguments;
    QByteArray input;
};
// Reads a whole request from the file descriptor; nothing when the connection ended first or the
// frame is malformed (an argument above 1 MiB, more than 64 arguments, an input above 2 GiB).
std::optional<HelperRequestFrame> read_request_frame(int fd);

// The header of a reply: status and length.
QByteArray reply_header(bool done, quint64 length);
inline constexpr int REPLY_HEADER_SIZE = 9;

}  // namespace orvane::decoders
