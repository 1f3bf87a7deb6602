/*
 * Reads a JPEG's stored size and block grid with TurboJPEG's header reader, and decides whether a
 * crop can be made on the compressed data. Both entry points share read_header.
 * crop_jpeg_losslessly only checks the rectangle against the turned image's block grid and bounds.
 * It leaves the turn and the crop themselves to transform_jpeg.
 */
#include "writers/jpeg_crop.h"

#include <turbojpeg.h>

#include "writers/jpeg_turn.h"

namespace orvane::viewer {

namespace {

struct Header {
    int width = 0, height = 0, subsampling = 0;
};

std::optional<Header> read_header(void* handle, const QByteArray& jpeg) {
    Header header;
    int colorspace = 0;
    auto* source = reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData()));
    // A subsampling code outside TurboJPEG's range is refused, because callers use it to index
    // tjMCUWidth and tjMCUHeight.
    if (jpeg.isEmpty() ||
        tjDecompressHeader3(handle, source, static_cast<unsigned long>(jpeg.size()), &header.width,
                            &header.height, &header.subsampling, &colorspace) != 0 ||
        header.subsampling < 0 || header.subsampling >= TJ_NUMSAMP)
        return std::nullopt;
    return header;
}

}  // namespace

JpegGeometry jpeg_geometry(const QByteArray& jpeg) {
    TjHandle handle(tjInitTransform());
    if (!handle) return {};
    const std::optional<Header> header = read_header(handle.get(), jpeg);
    if (!header) return {};
    return {QSize(header->width, header->height),
            QSize(tjMCUWidth[header->subsampling], tjMCUHeight[header->subsampling])};
}

std::optional<QByteArray> crop_jpeg_losslessly(const QByteArray& jpeg, Turn transform,
                                               const QRect& rect, bool reset_orientation) {
    TjHandle handle(tjInitTransform());
    if (!handle) return std::nullopt;
    const std::optional<Header> header = read_header(handle.get(), jpeg);
    if (!header || rect.isEmpty() || rect.x() < 0 || rect.y() < 0) return std::nullopt;
    const bool swaps = transform == Turn::Transpose || transform == Turn::Transverse ||
                       transform == Turn::Rot90 || transform == Turn::Rot270;
    const int mcu_w = tjMCUWidth[header->subsampling], mcu_h = tjMCUHeight[header->subsampling];
    // A turn that swaps the axes swaps the block sides too. A 4:2:2 file's 16x8 blocks become 8
    // wide and 16 tall, so after Rot90 x=24 passes but y=40 is refused.
    const int cell_w = swaps ? mcu_h : mcu_w, cell_h = swaps ? mcu_w : mcu_h;
    const int out_w = swaps ? header->height : header->width;
    const int out_h = swaps ? header->width : header->height;
    if (rect.x() % cell_w != 0 || rect.y() % cell_h != 0 || rect.right() >= out_w ||
        rect.bottom() >= out_h)
        return std::nullopt;

    return transform_jpeg(jpeg, transform, rect, reset_orientation);
}

}  // namespace orvane::viewer
