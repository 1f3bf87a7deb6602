#pragma once

#include "decoders/engines/pdf_engine.h"

namespace orvane::decoders {

// pdf_render in this process, through Poppler. Poppler is not safe to use from several threads at
// once, and a page can draw for minutes (millions of path fills, forms nested in forms): the
// viewer calls it only inside the PDF helper program (pdf_helper_main.cpp), one page per process,
// so that no document waits for another.
RenderedPage pdf_render_in_process(const QString& path, int index, int side);
// The same page as Poppler draws it (32-bit, opaque on white), before the conversion to RGB888.
RenderedPage pdf_render_drawn(const QString& path, int index, int side);

}  // namespace orvane::decoders
