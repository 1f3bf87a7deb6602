#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <utility>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "hostile_recipes.h"
#include "support/test_paths.h"

using namespace orvane::testing;

namespace {

constexpr rlim_t ADDRESS_SPACE = rlim_t(2) << 30;
constexpr int DEADLINE_MS = 180'000;

enum class Expect {
    Refused,  // an error text
    Shown,    // a picture within the display limit (reduced when the file declares more)
    Either,   // an error or such a picture
};

// How a recipe is repeated. A light file is decoded five times by one thread, then five times by
// each of four threads at once, between decodes of other files (a clean and a damaged one), as
// the viewer's decode pool does: an answer that hangs on shared state or timing shows there. A
// heavy file (a decompression bomb, which may take up to the display budget) is decoded twice by
// one thread in each run: four at once would take four budgets.
enum class Weight { Light, Heavy };

struct Recipe {
    const char* name;
    const char* ext;
    std::function<QByteArray()> make;
    Expect expect;
    Weight weight = Weight::Light;
    int frames = 0;  // the frames a picture shown must have; 0: not checked
};

QByteArray fixture_bytes(const char* name) {
    QFile file(orvane::testing::fixture(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PrintTo(const Recipe& recipe, std::ostream* out) {
    *out << recipe.name;
}

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> list = {
        {"progressive_jpeg_65500", "jpg", [] { return patched_jpeg(65500, 65500, true); },
         Expect::Refused},
        {"gif_screen_65535", "gif", [] { return gif_frames(65535, 65535, 0, 0); }, Expect::Refused},
        {"gif_frame_at_65000", "gif", [] { return gif_frames(16, 16, 65000, 65000); },
         Expect::Either},
        // A frame cut short is dropped with what follows it; the complete frames before it play.
        {"gif_cut_in_first_frame", "gif", [] { return cut_gif(32, 4, 0); }, Expect::Refused},
        {"gif_cut_in_third_frame", "gif", [] { return cut_gif(32, 4, 2); }, Expect::Shown,
         Weight::Light, 2},
        {"gif_4000_with_5000_tiny_frames", "gif", [] { return gif_frames(4000, 1, 0, 0, 5000); },
         Expect::Shown, Weight::Heavy},
        {"truncated_jpeg_32767_turned", "jpg",
         [] { return patched_jpeg(32767, 32767, false, 6, 4951); }, Expect::Either, Weight::Heavy},
        {"jpeg_headers_only", "jpg", [] { return jpeg_headers_only(2725, 2225); }, Expect::Refused},
        {"ico_around_png_16400", "ico", [] { return ico_around(zero_png(16400, 16400, 1)); },
         Expect::Shown, Weight::Heavy},
        {"apng_8000x8000_small_frames", "png", [] { return apng_small_frames(8000, 8000, 200); },
         Expect::Shown, Weight::Heavy},
        {"webp_lossless_16383", "webp", [] { return webp_lossless_header(16383, 16383); },
         Expect::Refused},
        {"webp_animation_16383_with_300_frames", "webp", [] { return webp_animation(16383, 300); },
         Expect::Either, Weight::Heavy},
        {"exr_100000000_wide", "exr", [] { return exr_header_only(100'000'000, 16); },
         Expect::Either, Weight::Heavy},
        {"dng_sizes_60000", "dng",
         [] { return tiff_sizes_patched(fixture_bytes("media/landscape.dng"), 60000, 60000); },
         Expect::Either, Weight::Heavy},
        {"png_damaged_pixel_data", "png", [] { return damaged_png(256, 256); }, Expect::Refused},
        {"png_wrong_checksum", "png", [] { return png_wrong_checksum(32, 32); }, Expect::Refused},
        {"png_header_30000", "png", [] { return png_header_only(30000, 30000); }, Expect::Refused},
        {"sun_raster_30_bytes", "ras", [] { return cut_sun_raster(); }, Expect::Refused},
        {"fits_cut_inside_header", "fits", [] { return fits_header_only(false); }, Expect::Refused},
        {"fits_without_its_data", "fits", [] { return fits_header_only(true); }, Expect::Refused},
        {"xbm_cut", "xbm", [] { return cut_xbm(); }, Expect::Refused},
        {"qoi_cut_400", "qoi", [] { return cut_qoi(640, 480, 400); }, Expect::Refused},
    };
    return list;
}

struct ChildRun {
    bool finished = false;  // ended by itself, not killed or out of time
    int exit_code = -1;
    QList<QByteArray> answers;
    QByteArray output;
};

// The child's output without the memory map a sanitizer report ends with.
std::string report(const QByteArray& output) {
    QByteArray kept;
    for (const QByteArray& line : output.split('\n'))
        if (!line.trimmed().startsWith("0x")) kept += line + '\n';
    return kept.left(3000).toStdString();
}

// vips_workers: the number of libvips workers asked for; threads: decodes of the file at once.
ChildRun run_child(const QString& path, const QStringList& others, int vips_workers, int threads,
                   int runs) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Under AddressSanitizer the address-space limit cannot be set (its shadow memory alone is
    // larger); its allocator gets the same bound instead.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               QStringLiteral("detect_leaks=0:allocator_may_return_null=1:"
                              "max_allocation_size_mb=2048:hard_rss_limit_mb=2048"));
    env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(vips_workers));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        const rlimit cpu{300, 300};
        setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit space{ADDRESS_SPACE, ADDRESS_SPACE};
        setrlimit(RLIMIT_AS, &space);
#endif
    });
    child.start(QStringLiteral(HOSTILE_CHILD),
                QStringList{QString::number(runs), QString::number(threads), path} + others);
    ChildRun run;
    if (!child.waitForStarted() || !child.waitForFinished(DEADLINE_MS)) {
        child.kill();
        child.waitForFinished();
        run.output = child.readAll();
        return run;
    }
    run.output = child.readAll();
    run.finished = child.exitStatus() == QProcess::NormalExit;
    run.exit_code = child.exitCode();
    for (const QByteArray& line : run.output.split('\n'))
        if (line.startsWith("answer ")) run.answers << line.mid(7);
    return run;
}

bool shown_within_limit(const QByteArray& answer) {
    if (!answer.startsWith("ok ")) return false;
    const QList<QByteArray> size = answer.split(' ')[1].split('x');
    return size.size() == 2 && size[0].toLongLong() * size[1].toLongLong() <= 260'000'000;
}

class HostileInput : public ::testing::TestWithParam<Recipe> {};

// Each file ends with an error or a picture within the display limit, never with the child
// killed for memory or time, and gives the same answer every time: with one libvips worker asked
// for and with four, decoded by one thread and (light files) by four at once among other files.
TEST_P(HostileInput, BoundedAndTheSameAnswerEveryTime) {
    const Recipe& recipe = GetParam();
    QTemporaryDir dir;
    const QString path =
        dir.filePath(QString::fromLatin1(recipe.name) + QLatin1Char('.') + recipe.ext);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recipe.make());
    }
    // The files decoded alongside a light recipe: one shown, one refused.
    const QStringList others = {dir.filePath(QStringLiteral("alongside_clean.png")),
                                dir.filePath(QStringLiteral("alongside_damaged.png"))};
    const bool light = recipe.weight == Weight::Light;
    if (light) {
        for (const auto& [other, bytes] : {std::pair{others[0], zero_png(64, 64, 8)},
                                           std::pair{others[1], damaged_png(64, 64)}}) {
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    const int runs = light ? 5 : 2;
    QList<QByteArray> answers;
    for (const int workers : {1, 4}) {
        const int threads = light ? workers : 1;
        const ChildRun run =
            run_child(path, light ? others : QStringList(), workers, threads, runs);
        ASSERT_TRUE(run.finished && run.exit_code == 0)
            << workers << " libvips worker(s), " << threads
            << " decode thread(s): the decode was killed or ran out of time\n"
            << report(run.output);
        ASSERT_EQ(run.answers.size(), runs * threads) << report(run.output);
        answers << run.answers;
    }
    for (const QByteArray& answer : answers)
        EXPECT_EQ(answer.toStdString(), answers.first().toStdString())
            << "answers differ from run to run";
    const QByteArray& answer = answers.first();
    switch (recipe.expect) {
        case Expect::Refused:
            EXPECT_EQ(answer.toStdString(), "error");
            break;
        case Expect::Shown:
            EXPECT_TRUE(shown_within_limit(answer)) << answer.toStdString();
            if (recipe.frames > 0) {
                EXPECT_TRUE(answer.contains(" frames=" + QByteArray::number(recipe.frames) + " "))
                    << answer.toStdString();
            }
            break;
        case Expect::Either:
            EXPECT_TRUE(answer == "error" || shown_within_limit(answer)) << answer.toStdString();
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Recipes, HostileInput, ::testing::ValuesIn(recipes()),
                         [](const ::testing::TestParamInfo<Recipe>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
