#pragma once

#include <QImage>
#include <QString>

namespace orvane::decoders {

// The longer side in pixels of a rendered document page.
inline constexpr int PDF_SIDE = 2400;

struct RenderedPage {
    QImage image;  // 8-bit RGB on white (Format_RGB888)
    int page_count = 0;
};

// Renders page `index` (from 0) so that its longer side becomes `side` pixels, in the PDF helper
// program (under the helper limits, stopped by the decode's cancel flag); calls on several threads
// run at once, each in a helper of its own. Throws LoadError when the document or the page cannot
// be rendered.
RenderedPage pdf_render(const QString& path, int index, int side = PDF_SIDE);

}  // namespace orvane::decoders
