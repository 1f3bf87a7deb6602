/*
 * Renders one PDF page with Poppler's Qt binding so that its longer side has a given number of
 * pixels. pdf_render_drawn returns the image as Poppler drew it, together with the page count. It
 * throws LoadError for an unreadable or locked document, an index out of range, an unreadable page
 * or a failed render. pdf_render_in_process adds the conversion to RGB888.
 */
#include "decoders/engines/pdf_native.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include <poppler/qt6/poppler-qt6.h>

#include "decoders/load_error.h"

namespace orvane::decoders {
namespace {

void quiet(const QString&, const QVariant&) {}

}  // namespace

RenderedPage pdf_render_drawn(const QString& path, int index, int side) {
    RenderedPage result;
    QImage rendering;
    {
        static std::once_flag silenced;
        // Poppler's debug messages go to a function that drops them; call_once installs it just
        // once, however many threads render.
        std::call_once(silenced, [] { Poppler::setDebugErrorFunction(quiet, QVariant()); });

        // Document and page are closed by their owners on every way out of this block.
        std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        if (!document) throw LoadError(QStringLiteral("PDF ilegível"));
        if (document->isLocked())
            throw LoadError::for_user(QStringLiteral("Documento protegido por senha."));
        result.page_count = document->numPages();
        if (index < 0 || index >= result.page_count)
            throw LoadError(QStringLiteral("página %1 inexistente").arg(index + 1));
        document->setRenderHint(Poppler::Document::Antialiasing, true);
        document->setRenderHint(Poppler::Document::TextAntialiasing, true);
        std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page) throw LoadError(QStringLiteral("página %1 ilegível").arg(index + 1));

        const QSizeF points = page->pageSizeF();
        // Example: an A4 page of 595 × 842 points at side 2400 gives scale 2.85, about 205 dpi and
        // a 1696 × 2400 image. The 1.0 floor keeps a zero-sized page from dividing by zero.
        const double scale = side / std::max({points.width(), points.height(), 1.0});
        const auto pixels = [scale](double length) {
            // Each side is at least one pixel, so a very thin page still renders.
            return std::max(1, static_cast<int>(std::lround(length * scale)));
        };
        const double dpi = 72.0 * scale;
        rendering =
            page->renderToImage(dpi, dpi, 0, 0, pixels(points.width()), pixels(points.height()));
    }
    if (rendering.isNull()) throw LoadError(QStringLiteral("falha ao desenhar a página"));
    result.image = std::move(rendering);
    return result;
}

RenderedPage pdf_render_in_process(const QString& path, int index, int side) {
    RenderedPage result = pdf_render_drawn(path, index, side);
    result.image = result.image.convertToFormat(QImage::Format_RGB888);
    if (result.image.isNull()) throw LoadError(QStringLiteral("falha ao desenhar a página"));
    return result;
}

}  // namespace orvane::decoders
