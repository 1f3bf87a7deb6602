/*
 * Decodes baseline and progressive JPEGs with TurboJPEG into a uint8 array. The header is read
 * first for size and colourspace, the size is checked, and then the image is decompressed straight
 * into the array. Failures carry TurboJPEG's error text.
 */
#include "decoders/codec_set/jpeg_decoder.h"

#include <memory>

#include <turbojpeg.h>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// Releases the TurboJPEG handle on every exit, including throws.
struct HandleFree {
    void operator()(void* h) const { tjDestroy(h); }
};

}  // namespace

SampleArray decode_jpeg(const QByteArray& bytes) {
    std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
    if (!handle) throw LoadError(QStringLiteral("JPEG: falha ao iniciar"));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling,
                            &colourspace) != 0)
        throw LoadError(QStringLiteral("JPEG: ") + QString::fromUtf8(tjGetErrorStr2(handle.get())));
    // Only a grey colourspace keeps one channel. Every other colourspace is requested as packed
    // RGB, and a conversion the library refuses fails in the check below.
    const bool grey = colourspace == TJCS_GRAY;
    const std::size_t c = grey ? 1 : 3;
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    SampleArray::check_size(w, h, c, SampleType::UInt8);
    SampleArray out =
        grey ? SampleArray({h, w}, SampleType::UInt8) : SampleArray({h, w, 3}, SampleType::UInt8);
    // A pitch of 0 means rows packed at width times pixel size, which matches the array. Stopping
    // on warnings turns damaged or truncated data into an error instead of a partly decoded image.
    if (tjDecompress2(handle.get(), data, size, out.data<unsigned char>(), width, 0, height,
                      grey ? TJPF_GRAY : TJPF_RGB, TJFLAG_STOPONWARNING) != 0)
        throw LoadError(QStringLiteral("JPEG: ") + QString::fromUtf8(tjGetErrorStr2(handle.get())));
    return out;
}

}  // namespace orvane::decoders
