// orvane-pdf-helper: renders pages of PDF documents with Poppler, apart from the viewer. Each
// request (helper_frames.h) has the arguments <path> <page> <side>. The answer is a HelperReply:
// "PAGE" (the document's page count) and "ARR " (the page as 8-bit RGB, array_wire.h); or "USER" (a
// failure the user can act on, such as a password). Any other failure is refused with its text.
#include <cstring>

#include <QByteArray>

#include "decoders/engines/pdf_native.h"
#include "decoders/helpers/helper_main.h"
#include "decoders/helpers/helper_reply.h"
#include "decoders/load_error.h"

using namespace orvane::decoders;

namespace {

QByteArray answer(const QString& path, int index, int side) {
    HelperReply reply;
    RenderedPage page;  // its pixels are packed in place: it lives to the end
    try {
        page = pdf_render_drawn(path, index, side);
        QImage& image = page.image;
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
            image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_RGB32);
        // The pixels go as they were drawn, row after row; the image part comes first, so that
        // it starts on a word boundary of the viewer's buffer.
        const qsizetype line = qsizetype(image.width()) * 4;
        QByteArray pixels;
        if (image.bytesPerLine() == line) {
            // Read in place: the image outlives the packing below.
            pixels = QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()),
                                             line * image.height());
        } else {
            pixels = QByteArray(line * image.height(), Qt::Uninitialized);
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(pixels.data() + y * line, image.constScanLine(y), std::size_t(line));
        }
        reply.add("IMG ", std::move(pixels));
        reply.add("SIZE", QByteArray::number(image.width()) + ' ' +
                              QByteArray::number(image.height()) + ' ' +
                              QByteArray::number(int(image.format())));
        reply.add("PAGE", QByteArray::number(page.page_count));
    } catch (const LoadError& error) {
        if (error.user_text().isEmpty()) throw;
        reply.add("USER", error.user_text().toUtf8());
    }
    return reply.pack();
}

}  // namespace

int main(int argc, char** argv) {
    return helper_main(argc, argv, [](const QStringList& arguments, const QByteArray&) {
        if (arguments.size() != 3) throw LoadError(QStringLiteral("PDF: pedido inválido"));
        return answer(arguments[0], arguments[1].toInt(), arguments[2].toInt());
    });
}
