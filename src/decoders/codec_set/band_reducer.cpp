#include "decoders/codec_set/band_reducer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <glib.h>

#include "decoders/codec/block_average.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/codec_image.h"

namespace orvane::decoders {

namespace {

// The libvips sample format of a type that can be averaged in place, or VIPS_FORMAT_NOTSET.
VipsBandFormat vips_format(SampleType type) {
    switch (type) {
        case SampleType::UInt8:
            return VIPS_FORMAT_UCHAR;
        case SampleType::Int8:
            return VIPS_FORMAT_CHAR;
        case SampleType::UInt16:
            return VIPS_FORMAT_USHORT;
        case SampleType::Int16:
            return VIPS_FORMAT_SHORT;
        case SampleType::UInt32:
            return VIPS_FORMAT_UINT;
        case SampleType::Int32:
            return VIPS_FORMAT_INT;
        case SampleType::Float32:
            return VIPS_FORMAT_FLOAT;
        case SampleType::Float64:
            return VIPS_FORMAT_DOUBLE;
        default:
            return VIPS_FORMAT_NOTSET;
    }
}

// Rows are gathered into bands of about this many bytes (a whole number of blocks high, one at
// least) before each reduction, so that libvips' start-up cost is paid rarely.
constexpr std::size_t BAND_BYTES = std::size_t(8) << 20;

std::vector<std::size_t> shape_of(std::size_t height, std::size_t width, std::size_t channels) {
    if (channels == 1) return {height, width};
    return {height, width, channels};
}

}  // namespace

BandReducer::BandReducer(std::size_t width, std::size_t height, std::size_t channels,
                         SampleType type)
    : width_(width), height_(height), channels_(channels), type_(type) {
    if (width == 0 || height == 0 || channels == 0) throw LoadError(QStringLiteral("imagem vazia"));
    if (width > MAX_ARRAY_BYTES || height > MAX_ARRAY_BYTES || channels > 4096 ||
        width > MAX_ARRAY_BYTES / height)
        throw LoadError(QStringLiteral("imagem grande demais"));
    factor_ = reduction_factor(width, height);
    out_width_ = (width + std::size_t(factor_) - 1) / std::size_t(factor_);
    out_height_ = (height + std::size_t(factor_) - 1) / std::size_t(factor_);
    SampleArray::check_size(out_width_, out_height_, channels, type);
    if (width * channels > MAX_ARRAY_BYTES / sample_size(type))
        throw LoadError(QStringLiteral("imagem grande demais"));
    row_bytes_ = width * channels * sample_size(type);
    if (factor_ > 1) {
        if (vips_format(type) == VIPS_FORMAT_NOTSET)
            throw LoadError(QStringLiteral("imagem grande demais"));
        initialize_codec_library();
        const std::size_t blocks =
            std::max<std::size_t>(1, BAND_BYTES / (row_bytes_ * std::size_t(factor_)));
        band_capacity_ = blocks * std::size_t(factor_);
        band_.resize(row_bytes_ * band_capacity_);
    }
    out_ = SampleArray(shape_of(out_height_, out_width_, channels), type);
}

std::byte* BandReducer::row() {
    if (next_ >= height_) throw LoadError(QStringLiteral("linhas demais"));
    if (factor_ == 1) return out_.bytes() + next_ * row_bytes_;
    return band_.data() + band_rows_ * row_bytes_;
}

void BandReducer::push() {
    if (next_ >= height_) throw LoadError(QStringLiteral("linhas demais"));
    ++next_;
    if (factor_ == 1) return;
    ++band_rows_;
    if (band_rows_ == band_capacity_ || next_ == height_) flush_band();
}

void BandReducer::add_row(const void* samples) {
    std::memcpy(row(), samples, row_bytes_);
    push();
}

void BandReducer::flush_band() {
    if (decoding_cancelled()) throw LoadError(QStringLiteral("abandonada"));
    const std::size_t first_row = (next_ - band_rows_) / std::size_t(factor_);
    const std::size_t rows = (band_rows_ + std::size_t(factor_) - 1) / std::size_t(factor_);
    const std::size_t out_row_bytes = out_width_ * channels_ * sample_size(type_);
    try {
        VipsImage* band =
            vips_image_new_from_memory(band_.data(), band_rows_ * row_bytes_, int(width_),
                                       int(band_rows_), int(channels_), vips_format(type_));
        if (!band) throw vips::VError();
        const vips::VImage reduced = shrink_blocks(vips::VImage(band, vips::STEAL), factor_);
        if (std::size_t(reduced.width()) != out_width_ || std::size_t(reduced.height()) != rows)
            throw LoadError(QStringLiteral("redução inesperada"));
        std::size_t size = 0;
        std::unique_ptr<void, decltype(&g_free)> pixels(reduced.write_to_memory(&size), &g_free);
        if (size < out_row_bytes * rows) throw LoadError(QStringLiteral("redução inesperada"));
        std::memcpy(out_.bytes() + first_row * out_row_bytes, pixels.get(), out_row_bytes * rows);
    } catch (const vips::VError& error) {
        throw LoadError(codec_error_text(error));
    }
    band_rows_ = 0;
}

SampleArray BandReducer::take() {
    if (next_ != height_) throw LoadError(QStringLiteral("dados da imagem curtos"));
    if (factor_ > 1) out_.set_original_size(width_, height_);
    return std::move(out_);
}

}  // namespace orvane::decoders
