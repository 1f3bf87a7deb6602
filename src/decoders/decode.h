#pragma once

#include "decoders/decoded.h"

namespace orvane::decoders {

inline constexpr qint64 MAX_PIXELS = 260'000'000;
inline constexpr qint64 MAX_ANIM_BYTES = 1'500'000'000;

// Runs the loader chain for the path's extension. Never throws; safe on many threads at once.
Decoded decode(const QString& path, const DecodeOptions& options = {});

// Start-up of the decoding module: once per process, on the interface thread, before any decode.
// Later calls do nothing.
void initialize_decoders();

}  // namespace orvane::decoders
