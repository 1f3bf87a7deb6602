// Thumbnail speed and memory against the anchors, in one run:
//   in-process: thumbnail(path, 256) vs libvips' vips_thumbnail(path, 256) on the same files;
//   whole processes: our own (this program with --cli) vs "vipsthumbnail -s 256" vs
//   ImageMagick "convert -thumbnail 256x256", wall time and peak memory per process.
// Inputs are generated in a temporary folder: 6000 x 4000 photo-like JPEGs with EXIF, one
// 4000 x 3000 PNG; plus the committed DNG fixture with an embedded JPEG preview; then an APNG of
// 1500 x 1500 x 150 frames (thumbnail anchor: under 100 ms and 50 MB; and its full decode).
//
//   bench_thumbnail [jpeg-count]        the benchmark (default 6 JPEGs)
//   bench_thumbnail apng                the APNG figures alone
//   bench_thumbnail --cli OUT FILE...   thumbnails FILEs into OUT as JPEG (the whole-process run)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exiv2/exiv2.hpp>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "decoders/thumbnail.h"
#include "support/png_chunks.h"

using namespace orvane::decoders;
using Clock = std::chrono::steady_clock;

namespace {

// Thumbnail side in pixels for every run here: the in-process calls, the --cli saves and both
// external tools get this same bound.
constexpr int SIDE = 256;

// Elapsed milliseconds on the steady clock, so changes to the wall clock cannot skew a
// measurement.
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the vector by value so the sort leaves the caller's samples in order. For an odd count it
// returns the middle value (7 rounds give index 3); for an even count it returns the upper of the
// two middles (4 values give index 2).
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Builds an Exif payload for the JPEG with index `index`. The day field cycles 1 to 9 through
// index % 9, so neighbouring files differ in their capture day. Orientation 1 keeps the thumbnail
// from being rotated.
QByteArray exif_blob(int index) {
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = "Canon";
    data["Exif.Image.Model"] = "Canon EOS R5";
    data["Exif.Image.Orientation"] = uint16_t(1);
    data["Exif.Photo.DateTimeOriginal"] = "2024:06:0" + std::to_string(1 + index % 9) + " 10:00:00";
    data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    data["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    Exiv2::Blob blob;
    // Serialises the tags as a little-endian TIFF structure; the blob holds only that structure,
    // without any segment header.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    // The six-byte "Exif\0\0" prefix is the identifier a JPEG APP1 Exif segment begins with. It
    // goes ahead of the TIFF data so the blob can be attached as "exif-data" and written by
    // jpegsave.
    QByteArray out("Exif\0\0", 6);
    out.append(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
    return out;
}

// Smooth shapes at two scales, colour that varies over the frame, and sensor grain: compresses
// like a photograph (about 2 bits per pixel at quality 90), not like a flat test card.
vips::VImage photo_like(int width, int height, int seed) {
    // Each layer is Perlin noise over the whole frame. The seed mixes the image seed and a
    // per-band number (image 3, band 1 gives seed 31), so every band and every image gets its own
    // pattern.
    auto layer = [&](int cell, int band_seed) {
        return vips::VImage::perlin(
            width, height,
            vips::VImage::option()->set("cell_size", cell)->set("seed", seed * 10 + band_seed));
    };
    std::vector<vips::VImage> bands;
    // Per band: a coarse 600-pixel layer scaled by 70 and a fine 60-pixel layer scaled by 25,
    // around a base of 128, 148 or 168. The offsets tint the three bands differently.
    for (int b = 0; b < 3; ++b)
        bands.push_back(layer(600, b) * 70 + layer(60, b + 3) * 25 + 128 + 20 * b);
    vips::VImage rgb = bands[0].bandjoin(std::vector<vips::VImage>{bands[1], bands[2]});
    // gaussnoise centres its values on 128 by default, so subtracting 128 leaves grain of mean
    // zero with a spread of 6.
    vips::VImage grain =
        vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 6.0)) - 128;
    // After the cast to 8-bit, the copy only tags the three bands as sRGB, so the savers treat
    // them as colour rather than as an unlabelled multiband image.
    return (rgb + grain)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

struct ProcessResult {
    double ms = 0;
    double peak_mb = 0;
    bool ok = false;
};

// Runs one command; wall time from here, peak memory as GNU time reports it for the command
// alone (a child forked from this large process would carry our own high-water mark in its
// ru_maxrss). Peak memory is 0 when /usr/bin/time is missing.
ProcessResult run_process(std::vector<std::string> args, const QString& scratch) {
    // The report file sits in the scratch folder and is overwritten by each timed command.
    const std::string report = QFile::encodeName(scratch + "/peak.txt").toStdString();
    const bool timed = access("/usr/bin/time", X_OK) == 0;
    // The timing wrapper goes in front of the command. "%M" makes it write the child's maximum
    // resident set in KB to the report file instead of to stderr.
    if (timed) args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", report});
    // These pointers point into the strings of `args`, which lives until the function returns, so
    // they stay valid through execvp.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The clock starts before fork, so the figure includes process creation, exec and the
    // wrapper's own start-up.
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child only: stdout and stderr go to /dev/null so the tools' output does not mix
        // with the benchmark's table.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. Exit status 127 makes `ok` false in the parent, and
        // _exit skips this process's atexit handlers and buffered output.
        _exit(127);
    }
    ProcessResult result;
    int status = 0;
    // If fork fails (pid < 0) or the wait does not return this child, the result keeps ms 0 and ok
    // false.
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        result.ms = ms_since(start);
        // Success means a normal exit with status 0. A signal or any non-zero status, including
        // the wrapper passing on a failure, marks the run failed.
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (timed) {
        QFile file(QString::fromStdString(report));
        if (file.open(QIODevice::ReadOnly)) {
            // The last line holds the peak in KB (earlier lines may note an exit status).
            const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
            // The KB figure becomes MB: a report of 51200 gives 50.0.
            result.peak_mb = lines.last().trimmed().toDouble() / 1024.0;
        }
    }
    return result;
}

struct Figures {
    double ours = 0, vips = 0;          // wall time, median of the rounds
    double ours_cpu = 0, vips_cpu = 0;  // CPU time of the whole process, least of the rounds
};

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// In-process times of ours and libvips' thumbnail on one file, interleaved round by round. The
// machine is shared, so CPU time (all threads of this process) is reported beside wall time.
Figures in_process(const QString& path, int rounds) {
    std::vector<double> ours, vips_times;
    Figures f;
    // Both CPU minima start at a huge value, so the first round always replaces them.
    f.ours_cpu = f.vips_cpu = 1e12;
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point start = Clock::now();
        double cpu = cpu_ms();
        // Our thumbnail is timed first and libvips second within each round, so both see similar
        // cache and load conditions across the rounds.
        const QImage image = thumbnail(path, SIDE);
        f.ours_cpu = std::min(f.ours_cpu, cpu_ms() - cpu);
        ours.push_back(ms_since(start));
        if (image.isNull()) std::printf("  ! our thumbnail failed for %s\n", qPrintable(path));

        start = Clock::now();
        cpu = cpu_ms();
        size_t size = 0;
        // The height option bounds the result to a 256 x 256 box, like our call. libvips evaluates
        // lazily, so write_to_memory is what forces the pixels to be computed inside the timed
        // span.
        void* pixels = vips::VImage::thumbnail(QFile::encodeName(path).constData(), SIDE,
                                               vips::VImage::option()->set("height", SIDE))
                           .write_to_memory(&size);
        f.vips_cpu = std::min(f.vips_cpu, cpu_ms() - cpu);
        vips_times.push_back(ms_since(start));
        // The buffer comes from glib's allocator and is freed with g_free.
        g_free(pixels);
    }
    f.ours = median(ours);
    f.vips = median(vips_times);
    return f;
}

struct ProcessFigures {
    ProcessResult ours, vipsthumbnail, convert;
};

ProcessFigures whole_processes(const QString& self, const QString& path, const QString& out) {
    const std::string file = QFile::encodeName(path).toStdString();
    const std::string out_dir = QFile::encodeName(out).toStdString();
    ProcessFigures f;
    // Our own run is this same executable in --cli mode, writing its thumbnail into the out
    // folder. The out folder doubles as scratch for the timing report.
    f.ours = run_process({QFile::encodeName(self).toStdString(), "--cli", out_dir, file}, out);
    f.vipsthumbnail = run_process(
        {"vipsthumbnail", "-s", std::to_string(SIDE), "-o", out_dir + "/%s_vips.jpg", file}, out);
    f.convert = run_process({"convert", file, "-thumbnail", "256x256", out_dir + "/im.jpg"}, out);
    return f;
}

// `ours` is the reference. The time ratio divides our time by this tool's: 120 ms against 400 ms
// prints 0.30. The memory ratio prints 0 when this tool's peak is unknown.
void print_process_line(const char* what, const ProcessResult& r, const ProcessResult& ours) {
    if (!r.ok) {
        std::printf("    %-15s failed (exit status), no figure\n", what);
        return;
    }
    std::printf("    %-15s %8.1f ms  %7.1f MB peak   ours/this: time %.2f  memory %.2f\n", what,
                r.ms, r.peak_mb, ours.ms / r.ms, r.peak_mb > 0 ? ours.peak_mb / r.peak_mb : 0.0);
}

// Expects argv[2] to be the output folder and argv[3] onward the inputs. Each thumbnail is saved
// as its base name plus "_ours.jpg": "photo_0.jpg" becomes "photo_0_ours.jpg".
int cli(int argc, char** argv) {
    const QString out = QString::fromLocal8Bit(argv[2]);
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QImage image = thumbnail(path, SIDE);
        if (image.isNull() ||
            !image.save(QDir(out).filePath(QFileInfo(path).completeBaseName() + "_ours.jpg")))
            ++failures;
    }
    // Any failed thumbnail or save gives exit status 1, which run_process reports as a failed run.
    return failures == 0 ? 0 : 1;
}

// Peak resident memory since the last reset, and the reset (the kernel's high-water mark).
double peak_rss_mb(const char* field = "VmHWM:") {
    // A status line reads like "VmHWM:   123456 kB". Returns -1 if the file cannot be read or the
    // field is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ')[0].toDouble() / 1024.0;
    return -1;
}

void reset_peak_rss() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // This write resets the high-water mark that VmHWM reports, so a later reading covers only
    // what runs after it. If the file cannot be opened, nothing is reset.
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// 1500 x 1500 RGBA, 150 frames: a full first frame of horizontal bands, then a 200 x 200 square
// that moves across it (each later frame a sub-rectangle, as encoders store them). About 1 MB.
QString write_apng(const QString& path) {
    constexpr int side = 1500, frames = 150, square = 200;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    // Writes the PNG signature and header for a 1500 x 1500 image; bench_png helpers write the
    // rest of the chunks.
    bench_png::put_head(file, side, side, 8, 6);
    QByteArray actl;
    // acTL carries the frame count and then the play count; a play count of 0 means loop forever.
    bench_png::put_be32(actl, frames);
    bench_png::put_be32(actl, 0);
    bench_png::put_chunk(file, "acTL", actl);
    quint32 sequence = 0;
    // Each fcTL takes the next sequence number. fdAT chunks share the same counter, so the numbers
    // keep rising across both chunk types, as the APNG format requires.
    auto frame_control = [&](int width, int height, int x, int y) {
        QByteArray fctl;
        bench_png::put_be32(fctl, sequence++);
        for (int v : {width, height, x, y}) bench_png::put_be32(fctl, quint32(v));
        bench_png::put_be16(fctl, 1);
        bench_png::put_be16(fctl, 25);  // 40 ms
        // Dispose op and blend op both 0: the frame region is left as is after display, and the
        // new pixels replace what was there.
        fctl.append(char(0)).append(char(0));
        bench_png::put_chunk(file, "fcTL", fctl);
    };
    QByteArray rows;
    for (int y = 0; y < side; ++y) {
        // Each PNG row starts with its filter byte; 0 is filter type None.
        rows.append(char(0));
        // Colour depends only on y, and the red and blue ramps repeat every 256 rows. That gives
        // the horizontal bands.
        const char pixel[4] = {char(y % 256), char(100), char(255 - y % 256), char(255)};
        for (int x = 0; x < side; ++x) rows.append(pixel, 4);
    }
    frame_control(side, side, 0, 0);
    bench_png::put_chunk(file, "IDAT", bench_png::deflate_rows(rows));
    for (int f = 1; f < frames; ++f) {
        QByteArray block;
        for (int y = 0; y < square; ++y) {
            block.append(char(0));
            const char pixel[4] = {char(f), char(200), char(y), char(255)};
            for (int x = 0; x < square; ++x) block.append(pixel, 4);
        }
        // The offset steps 9 pixels a frame along the diagonal and wraps modulo 1300, so the
        // square always fits. Frame 149 sits at 1341 % 1300 = 41, and the largest offset, 1299,
        // ends at 1499.
        const int at = (f * 9) % (side - square);
        frame_control(square, square, at, at);
        QByteArray fdat;
        bench_png::put_be32(fdat, sequence++);
        fdat.append(bench_png::deflate_rows(block));
        bench_png::put_chunk(file, "fdAT", fdat);
    }
    bench_png::put_chunk(file, "IEND", {});
    // Returns an empty string if any write failed, which the caller reports.
    return file.error() == QFileDevice::NoError ? path : QString();
}

void measure_apng(const QString& self, const QString& dir, const QString& out) {
    const QString apng = write_apng(QDir(dir).filePath(QStringLiteral("anim.png")));
    if (apng.isEmpty()) {
        std::printf("  ! could not write the APNG\n");
        return;
    }
    std::printf("\nAPNG 1500 x 1500 x 150 frames (%.1f MB)\n", QFileInfo(apng).size() / 1048576.0);
    (void)thumbnail(apng, SIDE);  // warm-up
    // Current resident memory, not the peak, is the baseline. The reset that follows means the
    // later VmHWM reading is the peak reached during the timed thumbnails alone.
    const double before = peak_rss_mb("VmRSS:");
    reset_peak_rss();
    std::vector<double> times;
    QImage image;
    for (int r = 0; r < 5; ++r) {
        const Clock::time_point start = Clock::now();
        image = thumbnail(apng, SIDE);
        times.push_back(ms_since(start));
    }
    // Growth is the peak during the five timed calls minus the memory held before them. That is
    // compared with the 50 MB anchor, so 25 MB prints a ratio of 0.50.
    const double growth = peak_rss_mb() - before;
    std::printf(
        "  thumbnail %d x %d: %.1f ms median of 5 (anchor 100 ms, ratio %.2f), peak memory "
        "%.1f MB above the %.1f MB already held (anchor 50 MB, ratio %.2f)\n",
        image.width(), image.height(), median(times), median(times) / 100.0, growth, before,
        growth / 50.0);
    // Reset again so the full decode's peak is measured apart from the thumbnails'. It is still
    // reported above the same `before`.
    reset_peak_rss();
    const Clock::time_point start = Clock::now();
    const Decoded record = decode(apng);
    const double full = ms_since(start);
    std::printf(
        "  full decode: %.1f ms, %lld frames, peak memory %.1f MB above the %.1f MB held, "
        "%s\n",
        full, static_cast<long long>(record.frames.size()), peak_rss_mb() - before, before,
        record.ok() ? "ok" : qPrintable(record.error));
    const ProcessFigures processes = whole_processes(self, apng, out);
    print_process_line("ours (--cli)", processes.ours, processes.ours);
    print_process_line("vipsthumbnail", processes.vipsthumbnail, processes.ours);
    print_process_line("convert", processes.convert, processes.ours);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // --cli needs at least an output folder. In that case the child does no benchmarking, only
    // thumbnailing.
    if (argc >= 3 && std::string(argv[1]) == "--cli") {
        // Rasters and RAW files need no GUI session: the lightest application object.
        QCoreApplication app(argc, argv);
        return cli(argc, argv);
    }
    QGuiApplication app(argc, argv);
    initialize_decoders();
    // Any first argument that is not a positive number, "apng" included, still yields at least one
    // JPEG count. "apng" returns before the count is used.
    const int jpeg_count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
    const QString self = QCoreApplication::applicationFilePath();

    // The temporary folder and everything generated in it are removed when `dir` goes out of scope
    // at the end of main.
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    if (argc > 1 && std::string(argv[1]) == "apng") {
        measure_apng(self, dir.path(), out);
        return 0;
    }
    std::printf("generating %d JPEGs of 6000 x 4000 and one PNG of 4000 x 3000 in %s ...\n",
                jpeg_count, qPrintable(dir.path()));
    QStringList jpegs;
    for (int i = 0; i < jpeg_count; ++i) {
        // copy() gives this image its own header, so the Exif blob attached next belongs only to
        // it.
        vips::VImage image = photo_like(6000, 4000, i + 1).copy();
        const QByteArray exif = exif_blob(i);
        // jpegsave writes the "exif-data" blob into the file as its Exif segment.
        vips_image_set_blob_copy(image.get_image(), "exif-data", exif.constData(),
                                 static_cast<size_t>(exif.size()));
        const QString path = dir.filePath(QStringLiteral("photo_%1.jpg").arg(i));
        image.jpegsave(QFile::encodeName(path).constData(), vips::VImage::option()->set("Q", 90));
        jpegs << path;
    }
    const QString png = dir.filePath("picture.png");
    photo_like(4000, 3000, 99)
        .pngsave(QFile::encodeName(png).constData(), vips::VImage::option()->set("compression", 3));
    const QString raw = QStringLiteral(ORVANE_MEDIA_FIXTURES "/landscape.dng");

    // Warm-up: libraries loaded, files in the page cache.
    in_process(jpegs.first(), 1);

    std::printf(
        "\nJPEG 6000 x 4000 (%.1f MB on average), thumbnail side %d\n",
        [&] {
            double total = 0;
            for (const QString& p : jpegs) total += QFileInfo(p).size();
            return total / jpegs.size() / 1048576.0;
        }(),
        SIDE);
    std::vector<Figures> jpeg_figures;
    std::vector<ProcessFigures> processes;
    for (const QString& path : jpegs) {
        // Seven rounds per file: the wall figure is their median, the CPU figure their minimum.
        const Figures f = in_process(path, 7);
        jpeg_figures.push_back(f);
        processes.push_back(whole_processes(self, path, out));
        std::printf(
            "  %s  in-process wall: ours %6.1f ms  vips_thumbnail %6.1f ms  ratio %.2f"
            "   CPU: ours %6.1f ms  vips_thumbnail %6.1f ms  ratio %.2f\n",
            qPrintable(QFileInfo(path).fileName()), f.ours, f.vips, f.ours / f.vips, f.ours_cpu,
            f.vips_cpu, f.ours_cpu / f.vips_cpu);
    }
    double wall_ours = 0, wall_vips = 0, cpu_ours = 0, cpu_vips = 0, worst = 0;
    for (const Figures& f : jpeg_figures) {
        wall_ours += f.ours;
        wall_vips += f.vips;
        cpu_ours += f.ours_cpu;
        cpu_vips += f.vips_cpu;
        // The worst file is judged by CPU ratio alone, because the in-process anchor is stated in
        // CPU time.
        worst = std::max(worst, f.ours_cpu / f.vips_cpu);
    }
    // Means are taken over files; the ratios divide totals, which for equal counts equals the
    // ratio of the means.
    const double n = static_cast<double>(jpeg_figures.size());
    std::printf("  in-process mean wall: ours %.1f ms, vips_thumbnail %.1f ms, ratio %.2f\n",
                wall_ours / n, wall_vips / n, wall_ours / wall_vips);
    std::printf(
        "  in-process mean CPU:  ours %.1f ms, vips_thumbnail %.1f ms, ratio %.2f (worst "
        "file %.2f); anchor: at most 1.00 x libvips per JPEG\n",
        cpu_ours / n, cpu_vips / n, cpu_ours / cpu_vips, worst);

    // `member` is a pointer to one tool's result in ProcessFigures. Time is averaged over the
    // files, peak memory takes the largest file's peak, and ok holds only if every file's run
    // succeeded.
    auto mean_of = [&](auto member) {
        ProcessResult mean;
        mean.ok = true;
        for (const ProcessFigures& p : processes) {
            const ProcessResult& r = p.*member;
            // Each term is already divided by the count, so the sum is the mean: 100 ms and 140 ms
            // over two files give 120.
            mean.ms += r.ms / processes.size();
            mean.peak_mb = std::max(mean.peak_mb, r.peak_mb);
            mean.ok = mean.ok && r.ok;
        }
        return mean;
    };
    const ProcessResult ours = mean_of(&ProcessFigures::ours);
    std::printf("  whole process per file (mean time, largest peak memory):\n");
    print_process_line("ours (--cli)", ours, ours);
    print_process_line("vipsthumbnail", mean_of(&ProcessFigures::vipsthumbnail), ours);
    print_process_line("convert", mean_of(&ProcessFigures::convert), ours);
    std::printf("  anchor: far below ImageMagick in time and peak memory\n");

    std::printf("\nPNG 4000 x 3000 (%.1f MB)\n", QFileInfo(png).size() / 1048576.0);
    const Figures png_figures = in_process(png, 3);
    std::printf(
        "  in-process wall: ours %.1f ms  vips_thumbnail %.1f ms  ratio %.2f   CPU: ours "
        "%.1f ms  vips_thumbnail %.1f ms  ratio %.2f\n",
        png_figures.ours, png_figures.vips, png_figures.ours / png_figures.vips,
        png_figures.ours_cpu, png_figures.vips_cpu, png_figures.ours_cpu / png_figures.vips_cpu);
    const ProcessFigures png_processes = whole_processes(self, png, out);
    print_process_line("ours (--cli)", png_processes.ours, png_processes.ours);
    print_process_line("vipsthumbnail", png_processes.vipsthumbnail, png_processes.ours);
    print_process_line("convert", png_processes.convert, png_processes.ours);

    std::printf("\nRAW (DNG fixture, 1200 x 800 embedded JPEG preview)\n");
    std::vector<double> raw_thumb, raw_decode;
    // The comparison is our thumbnail path against a full decode limited by the same options.
    // libvips has no line here because it cannot read RAW.
    for (int r = 0; r < 5; ++r) {
        Clock::time_point start = Clock::now();
        const QImage image = thumbnail(raw, SIDE);
        raw_thumb.push_back(ms_since(start));
        if (image.isNull()) std::printf("  ! RAW thumbnail failed\n");
        start = Clock::now();
        DecodeOptions options;
        options.apply_icc = false;
        options.first_frame = true;
        options.max_side = SIDE;
        // The decoded result is discarded; only the time of the call counts.
        decode(raw, options);
        raw_decode.push_back(ms_since(start));
    }
    std::printf(
        "  in-process: thumbnail %.2f ms  vs decode with thumbnail options %.2f ms  "
        "ratio %.2f (vips cannot read RAW)\n",
        median(raw_thumb), median(raw_decode), median(raw_thumb) / median(raw_decode));
    const ProcessFigures raw_processes = whole_processes(self, raw, out);
    print_process_line("ours (--cli)", raw_processes.ours, raw_processes.ours);
    // vipsthumbnail is run but not printed, since it cannot read the RAW file.
    print_process_line("convert", raw_processes.convert, raw_processes.ours);
    measure_apng(self, dir.path(), out);
    return 0;
}
