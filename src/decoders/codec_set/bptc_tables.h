#pragma once

// Tables and the bit reader shared by the two BPTC block formats, BC7 and BC6H.

#include <cstdint>

namespace orvane::decoders::bptc {

// Subset of each texel, two bits per texel (texel 0 lowest), of the 2-subset shapes. BC6H uses
// the first 32.
inline constexpr std::uint32_t PARTITIONS2[64] = {
    0x50505050, 0x40404040, 0x54545454, 0x54505040, 0x50404000, 0x55545450, 0x55545040, 0x54504000,
    0x50400000, 0x55555450, 0x55544000, 0x54400000, 0x55555440, 0x55550000, 0x55555500, 0x55000000,
    0x55150100, 0x00004054, 0x15010000, 0x00405054, 0x00004050, 0x15050100, 0x05010000, 0x40505054,
    0x00404050, 0x05010100, 0x14141414, 0x05141450, 0x01155440, 0x00555500, 0x15014054, 0x05414150,
    0x44444444, 0x55005500, 0x11441144, 0x05055050, 0x05500550, 0x11114444, 0x41144114, 0x44111144,
    0x15055054, 0x01055040, 0x05041050, 0x05455150, 0x14414114, 0x50050550, 0x41411414, 0x00141400,
    0x00041504, 0x00105410, 0x10541000, 0x04150400, 0x50410514, 0x41051450, 0x05415014, 0x14054150,
    0x41050514, 0x41505014, 0x40011554, 0x54150140, 0x50505500, 0x00555050, 0x15151010, 0x54540404,
};

// Anchor texel of the second subset of each 2-subset shape: its index has one bit less.
inline constexpr std::uint8_t ANCHOR2[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2,  8, 2,  2, 8,
    8,  15, 2,  8,  2,  2,  8,  8,  2,  2,  15, 15, 6,  8,  2,  8,  15, 15, 2, 8,  2, 2,
    2,  15, 15, 6,  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2, 15,
};

inline constexpr int WEIGHTS2[4] = {0, 21, 43, 64};
inline constexpr int WEIGHTS3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
inline constexpr int WEIGHTS4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// Reads a block's bits, least significant first.
class Bits {
  public:
    explicit Bits(const std::uint8_t* p) : p_(p) {}
    int get(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i, ++pos_) v |= ((p_[pos_ >> 3] >> (pos_ & 7)) & 1) << i;
        return v;
    }

  private:
    const std::uint8_t* p_;
    int pos_ = 0;
};

}  // namespace orvane::decoders::bptc
