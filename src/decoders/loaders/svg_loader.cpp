#include "decoders/metadata/info_sections.h"
#include "decoders/loaders/loaders.h"
#include "decoders/engines/svg_render.h"

namespace orvane::decoders {

// Vector drawings through Qt's SVG renderer; the rendering is the frame as it is.
void load_svg(Decoded& record, const DecodeOptions&) {
    RenderedSvg svg = render_svg(record.path);
    record.format_name = QStringLiteral("SVG (vetorial)");
    record.width = svg.image.width();
    record.height = svg.image.height();
    record.frames = {std::move(svg.image)};
    file_section(record, {{QStringLiteral("Tamanho original"),
                           QString::number(svg.declared_size.width()) + QStringLiteral(" × ") +
                               QString::number(svg.declared_size.height())}});
}

}  // namespace orvane::decoders
