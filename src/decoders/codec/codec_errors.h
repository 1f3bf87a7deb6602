#pragma once

#include <QString>

#include "decoders/codec/decoding_scope.h"
#include "decoders/codec/vips.h"

namespace orvane::decoders {

// libvips keeps one error buffer for the whole process: a failure on one thread can carry the
// lines another thread's failure left there. These helpers make each decode's text its own.

// The image, whose pieces fail as soon as this thread's decode is given up, so that libvips stops
// computing it. The failure is raised where the piece is computed, not through libvips' kill flag:
// a pool that stops on the kill flag can abort the process (see initialize_codec_library).
vips::VImage stop_when_cancelled(const vips::VImage& image);

// The text of a libvips failure as one line: the buffer's lines that name another file than the
// one this thread decodes are left out, the rest joined with "; ". Empties the buffer.
QString codec_error_text(const vips::VError& error);

// Any failure text as one line (line breaks become "; ").
QString one_line(const QString& text);

}  // namespace orvane::decoders
