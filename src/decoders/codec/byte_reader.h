/*
 * Reads little- and big-endian integers and raw byte runs from a buffer it does not own, moving
 * one cursor forward. Each method that moves the cursor goes through checked_end or seek; these
 * keep pos_ within [0, size_] and throw LoadError tagged with the format name on any overrun. take
 * returns pointers into the caller's buffer, so that buffer must outlive the reader and every
 * pointer taken from it. The two free load functions read four bytes with no check.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "decoders/load_error.h"

namespace orvane::decoders {

// Bounds-checked reading of a byte buffer for the small format parsers: every read past the end
// throws LoadError("<format>: arquivo truncado") instead of touching memory it does not own.
class ByteReader {
  public:
    ByteReader(const std::uint8_t* data, std::size_t size, const char* format)
        : data_(data), size_(size), format_(format) {}
    // Borrows the QByteArray's storage without copying it, so the array must stay alive for as
    // long as the reader is used.
    ByteReader(const QByteArray& bytes, const char* format)
        : ByteReader(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     std::size_t(bytes.size()), format) {}

    std::size_t size() const { return size_; }
    std::size_t pos() const { return pos_; }
    // Cannot wrap around, because pos_ never exceeds size_.
    std::size_t remaining() const { return size_ - pos_; }
    const std::uint8_t* data() const { return data_; }

    void seek(std::size_t pos) {
        // Seeking to exactly size_ is allowed and leaves nothing to read.
        if (pos > size_) truncated();
        pos_ = pos;
    }
    void skip(std::size_t n) { seek(checked_end(n)); }
    // A pointer to the next n bytes, which are consumed.
    const std::uint8_t* take(std::size_t n) {
        const std::size_t end = checked_end(n);
        const std::uint8_t* p = data_ + pos_;
        pos_ = end;
        return p;
    }

    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16le() {
        const std::uint8_t* p = take(2);
        // The shift works on int after promotion, and the result is cut back to 16 bits.
        return std::uint16_t(p[0] | (p[1] << 8));
    }
    std::uint16_t u16be() {
        const std::uint8_t* p = take(2);
        return std::uint16_t((p[0] << 8) | p[1]);
    }
    std::uint32_t u32le() {
        const std::uint8_t* p = take(4);
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
    }
    std::uint32_t u32be() {
        const std::uint8_t* p = take(4);
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
               (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    }

    [[noreturn]] void truncated() const { fail("arquivo truncado"); }
    // Marked noreturn so that callers can use fail or truncated as the last statement of a branch
    // that needs no value.
    [[noreturn]] void fail(const char* what) const {
        throw LoadError(
            QStringLiteral("%1: %2").arg(QLatin1String(format_), QString::fromUtf8(what)));
    }

  private:
    std::size_t checked_end(std::size_t n) const {
        // Tests n > size_ - pos_ rather than pos_ + n > size_: the subtraction cannot wrap since
        // pos_ <= size_, while the sum could wrap for a huge n read from a file.
        if (n > size_ - pos_) truncated();
        return pos_ + n;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    const char* format_;
};

// Unlike ByteReader, these helpers do no bounds check; the caller must ensure four readable bytes
// at p.
inline std::uint32_t load_u32le(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::uint32_t load_u32be(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

}  // namespace orvane::decoders
