/*
 * Builds a SampleArray from full-size rows given top to bottom, shrinking by an integer factor
 * when needed. The constructor checks sizes, picks the factor and allocates the output before any
 * row arrives. Callers write each row at row() and then call push(), or use add_row. At factor 1
 * rows are written straight into the output. Otherwise they collect in band_, and flush_band
 * averages each full band, and the last partial one, into the output rows it covers. take() hands
 * over the array once all rows have arrived.
 */
#include "decoders/codec_set/band_reducer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "decoders/codec/block_sums.h"
#include "decoders/codec/decoding_scope.h"

namespace orvane::decoders {

namespace {

template <typename T>
void average(const std::byte* in, std::size_t width, std::size_t rows, std::size_t channels,
             int factor, std::byte* out) {
    // Reinterprets the raw band and output bytes as samples of T for the block averaging.
    block_sums::average_band(reinterpret_cast<const T*>(in), int(width), int(rows), int(channels),
                             factor, reinterpret_cast<T*>(out));
}

using Averager = void (*)(const std::byte*, std::size_t, std::size_t, std::size_t, int, std::byte*);

// The block averaging of a sample type, none for the types that are not averaged.
Averager averager(SampleType type) {
    // Types not listed, Float16 among them, get no averager, so such images can only be kept at
    // factor 1.
    switch (type) {
        case SampleType::UInt8:
            return average<std::uint8_t>;
        case SampleType::Int8:
            return average<std::int8_t>;
        case SampleType::UInt16:
            return average<std::uint16_t>;
        case SampleType::Int16:
            return average<std::int16_t>;
        case SampleType::UInt32:
            return average<std::uint32_t>;
        case SampleType::Int32:
            return average<std::int32_t>;
        case SampleType::Float32:
            return average<float>;
        case SampleType::Float64:
            return average<double>;
        default:
            return nullptr;
    }
}

// Rows are gathered into bands of about this many bytes (a whole number of blocks high, one at
// least) before each reduction.
constexpr std::size_t BAND_BYTES = std::size_t(8) << 20;

// A single-channel image is a 2-D array; several channels add a third axis.
std::vector<std::size_t> shape_of(std::size_t height, std::size_t width, std::size_t channels) {
    if (channels == 1) return {height, width};
    return {height, width, channels};
}

}  // namespace

BandReducer::BandReducer(std::size_t width, std::size_t height, std::size_t channels,
                         SampleType type)
    : BandReducer(width, height, channels, type, 0) {}

BandReducer::BandReducer(std::size_t width, std::size_t height, std::size_t channels,
                         SampleType type, int factor)
    : width_(width), height_(height), channels_(channels), type_(type) {
    if (width == 0 || height == 0 || channels == 0) throw LoadError(QStringLiteral("imagem vazia"));
    // Each bound is checked before multiplying. width <= MAX_ARRAY_BYTES / height keeps width *
    // height from overflowing.
    if (width > MAX_ARRAY_BYTES || height > MAX_ARRAY_BYTES || channels > 4096 ||
        width > MAX_ARRAY_BYTES / height)
        throw LoadError(QStringLiteral("imagem grande demais"));
    // Reduced to the display limit, and further when wide samples would not fit in the budget.
    const std::uint64_t fitting =
        std::min<std::uint64_t>(MAX_ARRAY_PIXELS, MAX_ARRAY_BYTES / (channels * sample_size(type)));
    // A positive factor given by the caller is used as is. Otherwise the display limit decides,
    // tightened when wide samples would overrun the byte budget, and at least 1 pixel is allowed.
    factor_ =
        factor > 0 ? factor : reduction_factor(width, height, std::max<std::uint64_t>(1, fitting));
    // Rounds up, so a partial block at the edge still yields an output sample; for example, width
    // 10001 at factor 4 gives (10001+3)/4 = 2501.
    out_width_ = (width + std::size_t(factor_) - 1) / std::size_t(factor_);
    out_height_ = (height + std::size_t(factor_) - 1) / std::size_t(factor_);
    SampleArray::check_size(out_width_, out_height_, channels, type);
    // Guards the row byte count computed next against overflow.
    if (width * channels > MAX_ARRAY_BYTES / sample_size(type))
        throw LoadError(QStringLiteral("imagem grande demais"));
    row_bytes_ = width * channels * sample_size(type);
    if (factor_ > 1) {
        if (!averager(type)) throw LoadError(QStringLiteral("imagem grande demais"));
        // Bands hold whole blocks, at least one. For example, a row of 6000 pixels with 3 channels
        // of 2 bytes is 36000 bytes; at factor 4 that gives 8388608/144000 = 58 blocks, so 232
        // rows per band.
        const std::size_t blocks =
            std::max<std::size_t>(1, BAND_BYTES / (row_bytes_ * std::size_t(factor_)));
        band_capacity_ = blocks * std::size_t(factor_);
        band_.resize(row_bytes_ * band_capacity_);
    }
    out_ = SampleArray(shape_of(out_height_, out_width_, channels), type);
}

std::byte* BandReducer::row() {
    if (next_ >= height_) throw LoadError(QStringLiteral("linhas demais"));
    // At factor 1 the caller writes straight into the output row, so no copy is made.
    if (factor_ == 1) return out_.bytes() + next_ * row_bytes_;
    return band_.data() + band_rows_ * row_bytes_;
}

void BandReducer::push() {
    if (next_ >= height_) throw LoadError(QStringLiteral("linhas demais"));
    ++next_;
    if (factor_ == 1) return;
    ++band_rows_;
    // The last band may hold fewer rows than a whole number of blocks; it is flushed when the
    // final row arrives.
    if (band_rows_ == band_capacity_ || next_ == height_) flush_band();
}

void BandReducer::add_row(const void* samples) {
    std::memcpy(row(), samples, row_bytes_);
    push();
}

void BandReducer::flush_band() {
    // Cancellation is checked once per band, so an abandoned decode stops within one band of rows.
    if (decoding_cancelled()) throw LoadError(QStringLiteral("abandonada"));
    // Exact because every earlier band held a multiple of factor rows. For example, at factor 4
    // with 232-row bands, the second flush has next_ = 464 and band_rows_ = 232, so it writes from
    // output row 58.
    const std::size_t first_row = (next_ - band_rows_) / std::size_t(factor_);
    std::byte* out = out_.bytes() + first_row * out_width_ * channels_ * sample_size(type_);
    const Averager reduce = averager(type_);
    if (!reduce) throw LoadError(QStringLiteral("imagem grande demais"));
    reduce(band_.data(), width_, band_rows_, channels_, factor_, out);
    band_rows_ = 0;
}

SampleArray BandReducer::take() {
    if (next_ != height_) throw LoadError(QStringLiteral("dados da imagem curtos"));
    // Only a reduced array records the size it was reduced from.
    if (factor_ > 1) out_.set_original_size(width_, height_);
    return std::move(out_);
}

}  // namespace orvane::decoders
