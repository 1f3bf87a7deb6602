/*
 * Decodes OpenEXR images held in memory. MemoryStream hands the bytes to the library, and
 * read_channels inspects the channel list to choose a path. Luminance/chroma images go to
 * RgbaInputFile, which converts them to RGB(A) halves. Images above the display limit go band by
 * band to a BandReducer. All other images are read directly into a SampleArray as half or 32-bit
 * float. decode_exr turns library exceptions into LoadError.
 */
#include "decoders/codec_set/exr_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>

#include <ImfInputFile.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>
#include "decoders/codec_set/band_reducer.h"

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// Serves OpenEXR's reads from bytes held in memory.
class MemoryStream : public Imf::IStream {
  public:
    // Keeps a reference, not a copy, so the byte array must outlive the stream, as it does in
    // decode_exr.
    explicit MemoryStream(const QByteArray& bytes) : Imf::IStream("memória"), bytes_(bytes) {}

    bool read(char c[], int n) override {
        // A read past the end throws instead of returning partial data; the return value tells
        // whether bytes remain after it.
        if (n < 0 || std::uint64_t(n) > std::uint64_t(bytes_.size()) - pos_)
            throw IEX_NAMESPACE::InputExc("arquivo truncado");
        std::memcpy(c, bytes_.constData() + pos_, std::size_t(n));
        pos_ += std::uint64_t(n);
        return pos_ < std::uint64_t(bytes_.size());
    }
    uint64_t tellg() override { return pos_; }
    void seekg(uint64_t pos) override {
        if (pos > std::uint64_t(bytes_.size())) throw IEX_NAMESPACE::InputExc("posição inválida");
        pos_ = pos;
    }
    // The stream keeps no error state, so there is nothing to clear.
    void clear() override {}

  private:
    const QByteArray& bytes_;
    std::uint64_t pos_ = 0;
};

struct ChannelPick {
    std::vector<std::string> names;
    // True only while every picked channel is HALF; a single non-half channel makes all of them
    // read as 32-bit floats.
    bool half = true;
};

// The channels shown, in order: R G B (A), or Y (A), or the first channel of the list.
ChannelPick pick_channels(const Imf::ChannelList& list) {
    ChannelPick pick;
    auto has = [&](const char* n) { return list.findChannel(n) != nullptr; };
    if (has("R") && has("G") && has("B"))
        pick.names = {"R", "G", "B"};
    else if (has("Y"))
        pick.names = {"Y"};
    else if (list.begin() != list.end())
        pick.names = {list.begin().name()};
    // Alpha is appended unless the only pick is A itself, which happens when A is the list's first
    // channel and neither RGB nor Y exists.
    if (has("A") && !pick.names.empty() && pick.names[0] != "A") pick.names.push_back("A");
    for (const auto& n : pick.names)
        if (list.findChannel(n)->type != Imf::HALF) pick.half = false;
    return pick;
}

SampleArray read_luminance_chroma(MemoryStream& stream) {
    Imf::RgbaInputFile file(stream);
    const Imath::Box2i dw = file.dataWindow();
    const std::uint64_t w = std::uint64_t(dw.max.x) - dw.min.x + 1;
    const std::uint64_t h = std::uint64_t(dw.max.y) - dw.min.y + 1;
    const bool alpha = (file.channels() & Imf::WRITE_A) != 0;
    const std::size_t c = alpha ? 4 : 3;
    SampleArray::check_size(w, h, c, SampleType::Float16);
    std::vector<Imf::Rgba> pixels(std::size_t(w * h));
    // Offsets the base by the data window's origin, so that pixel (min.x, min.y) lands at
    // pixels[0], with strides of one pixel and one row of w.
    file.setFrameBuffer(pixels.data() - dw.min.x - dw.min.y * std::ptrdiff_t(w), 1, std::size_t(w));
    file.readPixels(dw.min.y, dw.max.y);
    SampleArray out({std::size_t(h), std::size_t(w), c}, SampleType::Float16);
    std::uint16_t* d = out.data<std::uint16_t>();
    for (const Imf::Rgba& p : pixels) {
        *d++ = p.r.bits();
        *d++ = p.g.bits();
        *d++ = p.b.bits();
        // Luminance and chroma have already been converted to RGB, so each pixel gives three half
        // values, plus alpha when present.
        if (alpha) *d++ = p.a.bits();
    }
    return out;
}

// Rows read at a time when an image above the display limit is reduced (a multiple of the 16 rows
// that the common compressions store together).
constexpr int REDUCED_BAND_ROWS = 64;

// An image above the display limit, read band by band as 32-bit floats and averaged down as it
// arrives.
SampleArray read_reduced(Imf::InputFile& file, const ChannelPick& pick, const Imath::Box2i& dw,
                         std::size_t w, std::size_t h) {
    const std::size_t c = pick.names.size();
    // Reduction always works in 32-bit floats, whatever type the channels are stored in.
    BandReducer reducer(w, h, c, SampleType::Float32);
    const std::size_t xs = sizeof(float) * c;
    const std::size_t ys = xs * w;
    std::vector<float> band(std::size_t(REDUCED_BAND_ROWS) * w * c);
    // Each band covers up to 64 rows, with the last row clamped to the data window; a 100-row
    // window reads rows 0-63 and then 64-99 of it.
    for (int y = dw.min.y; y <= dw.max.y; y += REDUCED_BAND_ROWS) {
        const int last =
            int(std::min<std::int64_t>(std::int64_t(y) + REDUCED_BAND_ROWS - 1, dw.max.y));
        // The slices are described over just this band's rows, so the single band buffer is reused
        // for every band.
        const Imath::Box2i rows(Imath::V2i(dw.min.x, y), Imath::V2i(dw.max.x, last));
        char* first = reinterpret_cast<char*>(band.data());
        Imf::FrameBuffer frame;
        for (std::size_t i = 0; i < c; ++i) {
            const double fill = pick.names[i] == "A" ? 1.0 : 0.0;
            frame.insert(pick.names[i], Imf::Slice::Make(Imf::FLOAT, first + i * sizeof(float),
                                                         rows, xs, ys, 1, 1, fill));
        }
        file.setFrameBuffer(frame);
        file.readPixels(y, last);
        for (int r = 0; r <= last - y; ++r) reducer.add_row(first + std::size_t(r) * ys);
    }
    return reducer.take();
}

SampleArray read_channels(MemoryStream& stream) {
    Imf::InputFile file(stream);
    const Imf::Header& header = file.header();
    const Imf::ChannelList& list = header.channels();
    // Luminance/chroma channels need the RGBA interface, so the stream is rewound and the file
    // opened again through it.
    if (list.findChannel("RY") || list.findChannel("BY")) {
        stream.seekg(0);
        return read_luminance_chroma(stream);
    }
    const ChannelPick pick = pick_channels(list);
    if (pick.names.empty()) throw LoadError(QStringLiteral("OpenEXR: sem canais de imagem"));

    const Imath::Box2i dw = header.dataWindow();
    // Computes the size in 64 bits so that a huge data window cannot overflow int.
    const std::uint64_t w = std::uint64_t(std::int64_t(dw.max.x) - dw.min.x + 1);
    const std::uint64_t h = std::uint64_t(std::int64_t(dw.max.y) - dw.min.y + 1);
    const std::size_t c = pick.names.size();
    const SampleType type = pick.half ? SampleType::Float16 : SampleType::Float32;
    // Images that the display limit would reduce skip check_size and the full-size array.
    if (reduction_factor(w, h) > 1)
        return read_reduced(file, pick, dw, std::size_t(w), std::size_t(h));
    SampleArray::check_size(w, h, c, type);
    SampleArray out = c == 1 ? SampleArray({std::size_t(h), std::size_t(w)}, type)
                             : SampleArray({std::size_t(h), std::size_t(w), c}, type);

    const std::size_t elem = sample_size(type);
    const std::size_t xs = elem * c;
    const std::size_t ys = xs * std::size_t(w);
    char* first = reinterpret_cast<char*>(out.bytes());
    Imf::FrameBuffer frame;
    for (std::size_t i = 0; i < c; ++i) {
        // Missing samples (subsampled channels) are filled with 0; alpha defaults to opaque.
        const double fill = pick.names[i] == "A" ? 1.0 : 0.0;
        // The channels are interleaved: channel i sits i samples into each pixel, and the strides
        // step one pixel and one row.
        frame.insert(pick.names[i], Imf::Slice::Make(pick.half ? Imf::HALF : Imf::FLOAT,
                                                     first + i * elem, dw, xs, ys, 1, 1, fill));
    }
    file.setFrameBuffer(frame);
    file.readPixels(dw.min.y, dw.max.y);
    return out;
}

}  // namespace

SampleArray decode_exr(const QByteArray& bytes) {
    // The first four bytes must match the OpenEXR signature before the library sees the data.
    if (bytes.size() < 4 || std::memcmp(bytes.constData(), "\x76\x2f\x31\x01", 4) != 0)
        throw LoadError(QStringLiteral("não é OpenEXR"));
    try {
        MemoryStream stream(bytes);
        return read_channels(stream);
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        throw LoadError(QStringLiteral("OpenEXR: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace orvane::decoders
