#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// JPEG-LS through CharLS, in this process. CharLS takes seconds to refuse some cut files, so the
// viewer calls it only inside the helper program (jls_helper_main.cpp) through decode_jls.
SampleArray decode_jls_in_process(const QByteArray& bytes);

}  // namespace orvane::decoders
