#pragma once

#include <cstdint>
#include <vector>

namespace orvane::decoders {

enum class DxtKind { Dxt1, Dxt1Alpha, Dxt3, Dxt5 };

// Bytes of compressed data a width x height image needs in the given block coding.
std::uint64_t dxt_data_size(DxtKind kind, std::uint32_t width, std::uint32_t height);

// Decodes S3TC (DXT1/3/5) blocks to 8-bit RGBA. `data` must hold dxt_data_size() bytes. Dxt1
// treats the fourth colour of a three-colour block as opaque black; Dxt1Alpha as transparent.
std::vector<std::uint8_t> decode_dxt(DxtKind kind, const std::uint8_t* data, std::uint32_t width,
                                     std::uint32_t height);

}  // namespace orvane::decoders
