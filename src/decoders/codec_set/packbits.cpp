/*
 * Decodes a PackBits run-length stream, where each signed header byte starts either a literal run
 * or one repeated byte. Output stops once `limit` bytes are out or the input ends.
 */
#include "decoders/codec_set/packbits.h"

#include <algorithm>
#include <cstring>

#include <QString>

#include "decoders/load_error.h"

namespace orvane::decoders {

std::vector<std::uint8_t> unpack_bits(const std::uint8_t* data, std::size_t size,
                                      std::size_t limit) {
    std::vector<std::uint8_t> out;
    // Grow with the data actually present: a stream expands at most 64 times (2 bytes -> 128).
    out.reserve(std::min(limit, size * 64));
    std::size_t i = 0;
    while (i < size && out.size() < limit) {
        // The header is read as signed. 0 to 127 means header+1 literal bytes follow, -1 to -127
        // means the next byte repeats 1-header times (-3 gives 4), and -128 is skipped.
        const int header = static_cast<std::int8_t>(data[i++]);
        if (header >= 0) {
            const std::size_t n = std::size_t(header) + 1;
            if (n > size - i) throw LoadError(QStringLiteral("PackBits: dados danificados"));
            const std::size_t take = std::min(n, limit - out.size());
            out.insert(out.end(), data + i, data + i + take);
            i += n;
        } else if (header != -128) {
            if (i >= size) throw LoadError(QStringLiteral("PackBits: dados danificados"));
            const std::size_t n = std::size_t(1 - header);
            const std::size_t take = std::min(n, limit - out.size());
            out.insert(out.end(), take, data[i++]);
        }
    }
    return out;
}

}  // namespace orvane::decoders
