// The cost of decoding in a helper program on ordinary files: each figure beside the same work done
// in this process, in the same run, as a ratio (target: at most 1.2 x).
// Usage: bench_helper_cost [runs]. The RAW and JPEG-LS files come from ../shared/samples (a missing
// one is skipped), the PDF from the test fixtures.
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QFile>

#include "decoders/codec/codec_image.h"
#include "decoders/codec_set/jls_decoder.h"
#include "decoders/codec_set/jls_native.h"
#include "decoders/engines/pdf_engine.h"
#include "decoders/engines/pdf_native.h"
#include "decoders/engines/raw_file.h"
#include "decoders/engines/raw_request.h"
#include "decoders/load_error.h"
#include "support/median_time.h"

using namespace orvane::decoders;

namespace {

constexpr double TARGET = 1.2;

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The embedded JPEG decoded to memory, as the RAW loader does with it.
void decode_jpeg(const QByteArray& jpeg) {
    CodecImage image = CodecImage::open_bytes(std::make_shared<const QByteArray>(jpeg));
    (void)image.image().copy_memory();
}

void compare(const char* what, int runs, const std::function<void()>& in_process,
             const std::function<void()>& helper) {
    try {
        in_process();  // the first run of each loads what it needs
        helper();
    } catch (const LoadError& error) {
        std::printf("%-34s skipped: %s\n", what, qPrintable(error.text()));
        return;
    }
    const double alone = median_ms(runs, in_process);
    const double apart = median_ms(runs, helper);
    const double ratio = apart / alone;
    std::printf("%-34s in-process %8.2f ms   helper %8.2f ms   ratio %.2f x   %s\n", what, alone,
                apart, ratio, ratio <= TARGET ? "MET" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    initialize_codec_library();
    const QString samples = QStringLiteral(ORVANE_SHARED_DIR "/samples/");
    std::printf("median of %d runs; target: helper at most %.1f x in-process\n", runs, TARGET);

    const QString raw = samples + QStringLiteral("pef/jolstravatnet_K3II_truncated.pef");
    if (QFile::exists(raw)) {
        compare(
            "RAW preview (PEF, 6040x4032)", runs,
            [&] {
                RawFile file(raw);
                decode_jpeg(file.preview().jpeg);
            },
            [&] { decode_jpeg(read_raw_preview(raw).jpeg); });
    } else {
        std::printf("%-34s skipped: %s is absent\n", "RAW preview", qPrintable(raw));
    }

    const QString jls = samples + QStringLiteral("jls/tulips-gray-8bit-512-512-hp-encoder.jls");
    const QByteArray jls_bytes = read_all(jls);
    if (!jls_bytes.isEmpty()) {
        compare(
            "JPEG-LS (512x512 grey)", runs, [&] { (void)decode_jls_in_process(jls_bytes); },
            [&] { (void)decode_jls(jls_bytes); });
    } else {
        std::printf("%-34s skipped: %s is absent\n", "JPEG-LS", qPrintable(jls));
    }

    const QString pdf = QStringLiteral(ORVANE_SOURCE_DIR "/tests/fixtures/media/three_pages.pdf");
    compare(
        "PDF page (2400 px)", runs, [&] { (void)pdf_render_in_process(pdf, 0, PDF_SIDE); },
        [&] { (void)pdf_render(pdf, 0, PDF_SIDE); });
    compare(
        "PDF page (300 px)", runs, [&] { (void)pdf_render_in_process(pdf, 0, 300); },
        [&] { (void)pdf_render(pdf, 0, 300); });
    return 0;
}
