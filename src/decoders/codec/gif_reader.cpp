/*
 * Decodes a GIF with giflib, which reads from the QByteArray through a callback. Extension records
 * set a Control for the next image, and image descriptors are read row by row into palette
 * indexes. Composer paints them onto one persistent RGBA canvas and applies each frame's disposal.
 * Every composed canvas becomes a frame with its delay, until the trailer, a fault after the first
 * frame, frame 0 when asked, or the byte budget is passed.
 */
#include "decoders/codec/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "decoders/codec/frame_budget.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

[[noreturn]] void fail(const char* what) {
    throw LoadError(QStringLiteral("GIF: %1").arg(QString::fromUtf8(what)));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

struct Reader {
    const QByteArray* bytes;
    qsizetype at = 0;
};

// giflib's read callback copies at most what is left after `at` and returns that count, which is 0
// once the data is used up.
int read_bytes(GifFileType* gif, GifByteType* out, int wanted) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const qsizetype count = std::min<qsizetype>(wanted, reader->bytes->size() - reader->at);
    if (count <= 0) return 0;
    std::memcpy(out, reader->bytes->constData() + reader->at, size_t(count));
    reader->at += count;
    return int(count);
}

// What the graphic control extension before an image says about it.
struct Control {
    int disposal = DISPOSAL_UNSPECIFIED;
    int delay_ms = 0;
    int transparent = NO_TRANSPARENT_COLOR;
};

// The rows of an image in the order the file stores them.
std::vector<int> stored_rows(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1. For height 5 the order is 0, 4, 2, 1, 3.
    static constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

class Composer {
  public:
    Composer(int width, int height)
        : width_(width), height_(height), canvas_(size_t(width) * size_t(height) * 4, 0) {}

    // Draws one image (its indexes, row by row as shown) and returns the canvas as shown then.
    std::vector<std::uint8_t> draw(const GifImageDesc& desc,
                                   const std::vector<GifByteType>& indexes,
                                   const ColorMapObject& colours, const Control& control) {
        // The canvas is saved before drawing so that "restore to previous" can bring it back after
        // this frame is shown.
        if (control.disposal == DISPOSE_PREVIOUS) saved_ = canvas_;
        for (int y = 0; y < desc.Height; ++y) {
            const int cy = desc.Top + y;
            if (cy < 0 || cy >= height_) continue;
            for (int x = 0; x < desc.Width; ++x) {
                const int cx = desc.Left + x;
                if (cx < 0 || cx >= width_) continue;
                const int index = indexes[size_t(y) * size_t(desc.Width) + size_t(x)];
                // Transparent indexes and indexes past the colour table leave the canvas pixel as
                // it was, so earlier frames show through.
                if (index == control.transparent || index >= colours.ColorCount) continue;
                const GifColorType& c = colours.Colors[index];
                std::uint8_t* p = &canvas_[(size_t(cy) * size_t(width_) + size_t(cx)) * 4];
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
            }
        }
        std::vector<std::uint8_t> shown = canvas_;
        if (control.disposal == DISPOSE_BACKGROUND) clear(desc);
        if (control.disposal == DISPOSE_PREVIOUS && !saved_.empty()) canvas_.swap(saved_);
        return shown;
    }

  private:
    void clear(const GifImageDesc& desc) {
        // The frame's rectangle is clamped to the canvas, as drawing clips it, then set to
        // transparent black (all four bytes 0).
        const int x0 = std::clamp(desc.Left, 0, width_),
                  x1 = std::clamp(desc.Left + desc.Width, 0, width_);
        const int y0 = std::clamp(desc.Top, 0, height_),
                  y1 = std::clamp(desc.Top + desc.Height, 0, height_);
        for (int y = y0; y < y1; ++y)
            std::fill_n(&canvas_[(size_t(y) * size_t(width_) + size_t(x0)) * 4],
                        size_t(x1 - x0) * 4, std::uint8_t(0));
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> canvas_;
    std::vector<std::uint8_t> saved_;
};

Control read_control(const GifByteType* block) {
    GraphicsControlBlock gcb{};
    Control control;
    if (DGifExtensionToGCB(4, block, &gcb) != GIF_OK) return control;
    control.disposal = gcb.DisposalMode;
    // GIF delays are in hundredths of a second: a DelayTime of 5 becomes 50 ms.
    control.delay_ms = gcb.DelayTime * 10;
    control.transparent = gcb.TransparentColor;
    return control;
}

// Reads one extension with its sub-blocks; a graphic control extension sets `control`.
bool read_extension(GifFileType* gif, Control& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    // block[0] is the sub-block's length; a graphic control block needs 4 bytes, which start after
    // it.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) control = read_control(block + 1);
    // The remaining sub-blocks are read until giflib returns none, so the next record type is read
    // from the right place.
    while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    return true;
}

}  // namespace

bool looks_like_gif(const QByteArray& head) {
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

FrameSet decode_gif(const QByteArray& bytes, bool first_frame_only) {
    Reader reader{&bytes};
    int error = 0;
    GifPtr gif(DGifOpen(&reader, read_bytes, &error));
    if (!gif) fail(GifErrorString(error));

    FrameSet set;
    set.width = gif->SWidth;
    set.height = gif->SHeight;
    set.channels = 4;
    set.bits = 8;
    set.palette = true;
    // The RGBA canvas of width * height * 4 bytes is refused past MAX_CANVAS_BYTES before Composer
    // allocates it.
    if (set.width <= 0 || set.height <= 0 || set.frame_bytes() > MAX_CANVAS_BYTES)
        fail("tamanho de tela inválido");
    Composer composer(set.width, set.height);
    Control control;
    std::size_t total = 0;
    // A fault before the first frame throws; after it the loop stops and the frames read so far
    // are returned.
    const auto broken = [&set](const char* what) {
        if (set.frames.empty()) fail(what);
    };
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK) {
            broken("dados inválidos");
            break;
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            if (!read_extension(gif.get(), control)) {
                broken("extensão inválida");
                break;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK) {
            broken("quadro inválido");
            break;
        }
        const GifImageDesc desc = gif->Image;
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colours || desc.Width <= 0 || desc.Height <= 0 ||
            std::size_t(desc.Width) * std::size_t(desc.Height) > MAX_CANVAS_BYTES) {
            broken("quadro sem cores ou vazio");
            break;
        }
        std::vector<GifByteType> indexes(size_t(desc.Width) * size_t(desc.Height));
        bool complete = true;
        // Each stored row is read into its displayed position, so indexes end up top to bottom
        // even for interlaced frames.
        for (int y : stored_rows(desc.Height, desc.Interlace))
            if (DGifGetLine(gif.get(), &indexes[size_t(y) * size_t(desc.Width)], desc.Width) !=
                GIF_OK) {
                complete = false;
                break;
            }
        if (!complete) {
            broken("dados do quadro truncados");
            break;
        }
        FrameSet::Frame frame;
        frame.pixels = composer.draw(desc, indexes, *colours, control);
        frame.duration_ms = control.delay_ms;
        set.frames.push_back(std::move(frame));
        // A graphic control extension applies only to the image that follows it, so it is reset
        // after each frame.
        control = Control{};
        total += set.frame_bytes();
        // The frame that pushes the total past the budget is kept; only the ones after it are
        // dropped.
        if (first_frame_only || total > FRAME_BYTES_BUDGET) break;
    }
    if (set.frames.empty()) fail("nenhum quadro");
    // With first_frame_only, or when the budget stops decoding after one frame, animated stays
    // false even for an animated file.
    set.animated = set.frames.size() > 1;
    return set;
}

}  // namespace orvane::decoders
