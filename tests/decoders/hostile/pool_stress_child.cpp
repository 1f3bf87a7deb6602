// Runs many libvips computations that end early, the ways a decode ends early: a piece that fails
// (damaged data: the last piece alone, or every piece from the third on) and a decode given up
// while its pixels are made. Usage: "<rounds>"; the
// number of workers libvips is asked for comes from VIPS_CONCURRENCY. Prints "done" when every
// round ended with an error and the process was not aborted.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "decoders/codec/codec_errors.h"
#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"

using namespace orvane::decoders;

namespace {

enum class Ending { LastPieceFails, PiecesFail, GivenUp };

struct Stage {
    Ending ending;
    int height;
    std::atomic<int> pieces{0};
    std::shared_ptr<std::atomic<bool>> cancel;  // raised at the third piece when given up
};

// Passes pixels through, and ends the computation early as the stage says.
int stage_generate(VipsRegion* out, void* seq, void*, void* b, gboolean*) {
    auto* in = static_cast<VipsRegion*>(seq);
    auto* stage = static_cast<Stage*>(b);
    const bool third_on = stage->pieces++ >= 2;
    const bool last = VIPS_RECT_BOTTOM(&out->valid) == stage->height;
    switch (stage->ending) {
        case Ending::LastPieceFails:
        case Ending::PiecesFail:
            if (stage->ending == Ending::LastPieceFails ? last : third_on) {
                vips_error("stress", "%s", "peça danificada");
                return -1;
            }
            break;
        case Ending::GivenUp:
            if (third_on) stage->cancel->store(true);
            break;
    }
    if (vips_region_prepare(in, &out->valid)) return -1;
    return vips_region_region(out, in, &out->valid, out->valid.left, out->valid.top);
}

vips::VImage staged(const vips::VImage& image, Stage& stage) {
    VipsImage* out = vips_image_new();
    vips::VImage result(out, vips::STEAL);
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, image.get_image(), nullptr) ||
        vips_image_generate(out, vips_start_one, stage_generate, vips_stop_one, image.get_image(),
                            &stage))
        throw vips::VError();
    return result;
}

// True when the computation ended with an error, as it must.
bool ends_early(Ending ending) {
    constexpr int HEIGHT = 4096;
    Stage stage{ending, HEIGHT, {}, {}};
    if (ending == Ending::GivenUp) stage.cancel = std::make_shared<std::atomic<bool>>(false);
    const DecodingScope scope(QStringLiteral("/stress.png"), stage.cancel);
    const vips::VImage source = vips::VImage::black(64, HEIGHT);
    try {
        size_t size = 0;
        g_free(stop_when_cancelled(staged(source, stage)).write_to_memory(&size));
        return false;
    } catch (const vips::VError&) {
        vips_error_clear();
        return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int rounds = std::atoi(argv[1]);
    initialize_decoders();
    for (int i = 0; i < rounds; ++i) {
        for (const Ending ending : {Ending::LastPieceFails, Ending::PiecesFail, Ending::GivenUp}) {
            if (!ends_early(ending)) {
                std::printf("round %d, ending %d: the computation ended without its error\n", i,
                            int(ending));
                return 1;
            }
        }
    }
    std::printf("done\n");
    return 0;
}
