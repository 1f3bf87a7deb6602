#pragma once

#include <cstddef>
#include <vector>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// Builds a sample array from full-size rows handed over top to bottom. When the image exceeds the
// display limit, rows gather in bands (a whole number of blocks high, a few megabytes) and each
// band is averaged in factor x factor blocks as soon as it is complete, so only the reduced array
// and one band are ever held; below the limit the rows are kept as they are. Sizes are checked
// against the array limits before anything is allocated.
class BandReducer {
  public:
    // Throws LoadError when even the reduced array would not fit, or when the sample type cannot
    // be averaged (only then; a type that needs no reduction is always accepted).
    BandReducer(std::size_t width, std::size_t height, std::size_t channels, SampleType type);
    // The same with the factor given (1: rows kept as they are) instead of the display limit's.
    BandReducer(std::size_t width, std::size_t height, std::size_t channels, SampleType type,
                int factor);

    int factor() const { return factor_; }
    bool reducing() const { return factor_ > 1; }
    std::size_t out_width() const { return out_width_; }
    std::size_t out_height() const { return out_height_; }

    // Where the next full-size row is written (width x channels samples), then push() takes it.
    std::byte* row();
    void push();
    // Convenience: copies one full-size row in and pushes it.
    void add_row(const void* samples);

    // The finished array, which records the full size when it was reduced; throws LoadError when
    // rows are missing.
    SampleArray take();

  private:
    void flush_band();

    std::size_t width_, height_, channels_;
    SampleType type_;
    int factor_ = 1;
    std::size_t out_width_, out_height_;
    std::size_t row_bytes_;
    std::size_t next_ = 0;       // rows pushed so far
    std::size_t band_rows_ = 0;  // rows waiting in band_
    std::size_t band_capacity_ = 0;
    std::vector<std::byte> band_;
    SampleArray out_;
};

}  // namespace orvane::decoders
