#pragma once

#include <QString>

#include "decoders/codec/decoding_scope.h"
#include "decoders/codec/vips.h"

namespace orvane::decoders {

// libvips keeps one error buffer for the whole process: a failure on one thread can carry the
// lines another thread's failure left there. These helpers make each decode's text its own.

// Makes libvips stop computing the image (its kill flag, checked as it reports progress) as soon
// as this thread's decode is given up. The image must not outlive the scope.
void stop_when_cancelled(VipsImage* image);

// The text of a libvips failure as one line: the buffer's lines that name another file than the
// one this thread decodes are left out, the rest joined with "; ". Empties the buffer.
QString codec_error_text(const vips::VError& error);

// Any failure text as one line (line breaks become "; ").
QString one_line(const QString& text);

}  // namespace orvane::decoders
