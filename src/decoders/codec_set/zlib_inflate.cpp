/*
 * Inflates a zlib stream into a vector that starts small and doubles as output arrives, never past
 * `limit`. Inflater owns the z_stream, so inflateEnd runs even when a LoadError is thrown
 * mid-stream.
 */
#include "decoders/codec_set/zlib_inflate.h"

#include <algorithm>
#include <climits>

#include <zlib.h>
#include <QString>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

class Inflater {
  public:
    Inflater() {
        if (inflateInit(&stream_) != Z_OK)
            throw LoadError(QStringLiteral("zlib: falha ao iniciar"));
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& operator*() { return stream_; }

  private:
    z_stream stream_{};
};

}  // namespace

std::vector<std::uint8_t> inflate_zlib(const std::uint8_t* data, std::size_t size,
                                       std::size_t limit) {
    Inflater inflater;
    z_stream& z = *inflater;
    // Starts at four times the input or 64 KiB, whichever is larger, capped by limit: 1000 input
    // bytes and a 1 MiB limit give 65536.
    std::vector<std::uint8_t> out(
        std::min<std::size_t>(limit, std::max<std::size_t>(size * 4, 65536)));
    std::size_t produced = 0;
    std::size_t consumed = 0;
    while (produced < limit) {
        if (produced == out.size())
            out.resize(std::min(limit, std::max<std::size_t>(out.size() * 2, 65536)));
        // zlib counts in uInt, so each call gets at most UINT_MAX bytes in and out, and larger
        // buffers are worked through over several passes.
        const std::size_t in_chunk = std::min<std::size_t>(size - consumed, UINT_MAX);
        const std::size_t out_chunk = std::min<std::size_t>(out.size() - produced, UINT_MAX);
        z.next_in = const_cast<Bytef*>(data + consumed);
        z.avail_in = uInt(in_chunk);
        z.next_out = out.data() + produced;
        z.avail_out = uInt(out_chunk);
        const int rc = inflate(&z, Z_NO_FLUSH);
        consumed += in_chunk - z.avail_in;
        produced += out_chunk - z.avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR with all input consumed means the stream was cut short; what was produced so
        // far is returned instead of failing.
        if (rc == Z_BUF_ERROR && consumed == size) break;  // input ran out
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            const QString msg =
                z.msg ? QString::fromUtf8(z.msg) : QStringLiteral("erro %1").arg(rc);
            throw LoadError(QStringLiteral("zlib: ") + msg);
        }
        if (consumed == size && z.avail_out != 0) break;
    }
    out.resize(produced);
    return out;
}

}  // namespace orvane::decoders
