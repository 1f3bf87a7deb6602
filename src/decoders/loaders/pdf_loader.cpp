#include "decoders/format_registry.h"
#include "decoders/metadata/info_sections.h"
#include "decoders/loaders/loaders.h"
#include "decoders/engines/pdf_engine.h"

namespace orvane::decoders {

// PDF documents and Illustrator files (PDF inside): page 0 now, later pages on demand.
void load_pdf(Decoded& record, const DecodeOptions&) {
    RenderedPage first = pdf_render(record.path, 0);
    record.format_name = ext_of(record.path) == QLatin1String("ai")
                             ? QStringLiteral("Adobe Illustrator (AI)")
                             : QStringLiteral("PDF");
    record.page_count = first.page_count;
    record.width = first.image.width();
    record.height = first.image.height();
    record.frames = {std::move(first.image)};
    if (record.page_count > 1) {
        // Each page opens the document again, under the engine lock.
        record.page_loader = [path = record.path](int index) {
            return pdf_render(path, index).image;
        };
    }
    file_section(record);
}

}  // namespace orvane::decoders
