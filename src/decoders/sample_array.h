#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <QString>

#include "decoders/decode_budget.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

// Element types of a sample array, as the codec set's decoders hand them out.
enum class SampleType {
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Int8,
    Int16,
    Int32,
    Int64,
    Float16,
    Float32,
    Float64,
    Bool,
};

inline std::size_t sample_size(SampleType type) {
    switch (type) {
        case SampleType::UInt8:
        case SampleType::Int8:
        case SampleType::Bool:
            return 1;
        case SampleType::UInt16:
        case SampleType::Int16:
        case SampleType::Float16:
            return 2;
        case SampleType::UInt32:
        case SampleType::Int32:
        case SampleType::Float32:
            return 4;
        case SampleType::UInt64:
        case SampleType::Int64:
        case SampleType::Float64:
            return 8;
    }
    return 1;
}

// The name shown to the user in the "Amostras" row.
inline QString sample_type_name(SampleType type) {
    switch (type) {
        case SampleType::UInt8:
            return QStringLiteral("uint8");
        case SampleType::UInt16:
            return QStringLiteral("uint16");
        case SampleType::UInt32:
            return QStringLiteral("uint32");
        case SampleType::UInt64:
            return QStringLiteral("uint64");
        case SampleType::Int8:
            return QStringLiteral("int8");
        case SampleType::Int16:
            return QStringLiteral("int16");
        case SampleType::Int32:
            return QStringLiteral("int32");
        case SampleType::Int64:
            return QStringLiteral("int64");
        case SampleType::Float16:
            return QStringLiteral("float16");
        case SampleType::Float32:
            return QStringLiteral("float32");
        case SampleType::Float64:
            return QStringLiteral("float64");
        case SampleType::Bool:
            return QStringLiteral("bool");
    }
    return {};
}

inline bool is_float_type(SampleType type) {
    return type == SampleType::Float16 || type == SampleType::Float32 ||
           type == SampleType::Float64;
}

// IEEE half-precision bits to a float (subnormals, infinities and NaN included).
inline float half_to_float(std::uint16_t h) {
    const std::uint32_t sign = std::uint32_t(h & 0x8000u) << 16;
    const std::uint32_t exponent = (h >> 10) & 0x1fu;
    const std::uint32_t mantissa = h & 0x3ffu;
    std::uint32_t bits;
    if (exponent == 31) {
        bits = sign | 0x7f800000u | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else {
        // Subnormal (or zero): mantissa x 2^-24, exact in single precision.
        float value = float(mantissa) * 5.9604644775390625e-08f;
        std::memcpy(&bits, &value, 4);
        bits |= sign;
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The largest array a decoder may allocate: the display limit in pixels and the decode budget in
// bytes. A header claiming more fails before anything is allocated.
inline constexpr std::uint64_t MAX_ARRAY_PIXELS = 260'000'000;
inline constexpr std::uint64_t MAX_ARRAY_BYTES = DECODE_BUDGET_BYTES;

// The whole factor by which an image of this size is reduced to come within a pixel limit, the
// display limit unless another is given (1 when it already does).
inline int reduction_factor(std::uint64_t width, std::uint64_t height,
                            std::uint64_t max_pixels = MAX_ARRAY_PIXELS) {
    const double pixels = double(width) * double(height);
    if (pixels <= double(max_pixels)) return 1;
    int factor = int(std::ceil(std::sqrt(pixels / double(max_pixels))));
    // Rounding must never leave the reduced image above the limit.
    while (double((width + factor - 1) / factor) * double((height + factor - 1) / factor) >
           double(max_pixels))
        ++factor;
    return factor;
}

// A block of samples: height x width, or height x width x channels (some decoders give channels x
// height x width), in row-major order. Owns its zero-initialised storage.
class SampleArray {
  public:
    SampleArray() = default;
    SampleArray(std::vector<std::size_t> shape, SampleType type)
        : shape_(std::move(shape)), type_(type) {
        if (shape_.size() < 2 || shape_.size() > 3)
            throw LoadError(QStringLiteral("forma de matriz inválida"));
        std::uint64_t count = 1;
        for (std::size_t dim : shape_) {
            if (dim == 0) throw LoadError(QStringLiteral("imagem vazia"));
            if (dim > MAX_ARRAY_BYTES || count > MAX_ARRAY_BYTES / dim)
                throw LoadError(QStringLiteral("imagem grande demais"));
            count *= dim;
        }
        if (count > MAX_ARRAY_PIXELS * 4 || count > MAX_ARRAY_BYTES / sample_size(type_))
            throw LoadError(QStringLiteral("imagem grande demais"));
        count_ = std::size_t(count);
        storage_ = std::make_unique<std::byte[]>(count_ * sample_size(type_));
    }

    // Checks a size before anything is read or allocated; throws like the constructor.
    static void check_size(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
                           SampleType type) {
        if (width == 0 || height == 0 || channels == 0)
            throw LoadError(QStringLiteral("imagem vazia"));
        if (width > MAX_ARRAY_PIXELS || height > MAX_ARRAY_PIXELS || channels > 4096 ||
            width * height > MAX_ARRAY_PIXELS ||
            width * height * channels > MAX_ARRAY_BYTES / sample_size(type))
            throw LoadError(QStringLiteral("imagem grande demais"));
    }

    SampleArray(SampleArray&&) = default;
    SampleArray& operator=(SampleArray&&) = default;

    const std::vector<std::size_t>& shape() const { return shape_; }
    SampleType type() const { return type_; }
    QString type_name() const { return sample_type_name(type_); }
    std::size_t count() const { return count_; }
    std::size_t byte_size() const { return count_ * sample_size(type_); }
    bool empty() const { return count_ == 0; }

    // The image's size in the file when the array holds it reduced to the display limit; 0 x 0
    // when the array is the image at its own size.
    std::size_t original_width() const { return original_width_; }
    std::size_t original_height() const { return original_height_; }
    bool reduced() const { return original_width_ != 0; }
    void set_original_size(std::size_t width, std::size_t height) {
        original_width_ = width;
        original_height_ = height;
    }

    std::byte* bytes() { return storage_.get(); }
    const std::byte* bytes() const { return storage_.get(); }
    template <typename T>
    T* data() {
        return reinterpret_cast<T*>(storage_.get());
    }
    template <typename T>
    const T* data() const {
        return reinterpret_cast<const T*>(storage_.get());
    }

  private:
    std::vector<std::size_t> shape_;
    SampleType type_ = SampleType::UInt8;
    std::size_t count_ = 0;
    std::size_t original_width_ = 0;
    std::size_t original_height_ = 0;
    std::unique_ptr<std::byte[]> storage_;
};

}  // namespace orvane::decoders
