/*
 * Runs the PDF helper program for one page and turns its packed reply into a RenderedPage. A USER
 * part becomes a LoadError meant for the user. Otherwise the SIZE part must give width, height and
 * one of three 32-bit formats, and the IMG part must hold exactly width × height × 4 bytes.
 */
#include "decoders/engines/pdf_engine.h"

#include <cstring>
#include "decoders/helpers/helper_process.h"
#include "decoders/helpers/helper_reply.h"

#include "decoders/load_error.h"

namespace orvane::decoders {

RenderedPage pdf_render(const QString& path, int index, int side) {
    HelperRequest request;
    request.program = helper_program_path(PDF_HELPER_NAME, PDF_HELPER_BUILD_PATH);
    request.arguments = {path, QString::number(index), QString::number(side)};
    request.label = QStringLiteral("PDF");
    const HelperReply reply = HelperReply::unpack(run_helper(request));
    if (const auto text = reply.part("USER")) throw LoadError::for_user(QString::fromUtf8(*text));
    const QList<QByteArray> size = reply.part("SIZE").value_or(QByteArray()).split(' ');
    const QByteArrayView pixels = reply.part_view("IMG ");
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    const auto format = QImage::Format(size.value(2).toInt());
    // Example: a 1700 × 2400 page needs an IMG part of 16,320,000 bytes; a missing or short SIZE
    // part, or any other size, is refused as an invalid reply.
    if (size.size() != 3 || width <= 0 || height <= 0 ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        pixels.size() != qsizetype(width) * height * 4)
        throw LoadError(QStringLiteral("PDF: resposta inválida"));
    // The drawn rows are read where they arrived; only the conversion makes a picture of its own.
    const QImage drawn(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4,
                       format);
    RenderedPage page;
    // A missing PAGE part leaves page_count at 0.
    page.page_count = reply.part("PAGE").value_or("0").toInt();
    // A null result after the conversion is taken as a failed allocation.
    page.image = drawn.convertToFormat(QImage::Format_RGB888);
    if (page.image.isNull()) throw LoadError(QStringLiteral("memória insuficiente"));
    return page;
}

}  // namespace orvane::decoders
