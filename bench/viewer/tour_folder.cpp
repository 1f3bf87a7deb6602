// libvips (glib) first: its headers use a name Qt defines as a macro.
#include <vips/vips.h>

#include "tour_folder.h"

#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <unistd.h>

#include "bench_support.h"

namespace orvane::bench {

namespace {

// n frames of width x height stacked vertically, each with its own stripe position.
QImage frame_stack(int width, int height, int n) {
    // Every frame is the photo with a red stripe width / n wide at x = i * width / n; for 800 wide
    // and 60 frames the stripe is 13 pixels and frame 30 has it at x 400.
    QImage stack(width, height * n, QImage::Format_RGBA8888);
    QPainter p(&stack);
    const QImage base = photo(width, height).convertToFormat(QImage::Format_RGBA8888);
    for (int i = 0; i < n; ++i) {
        p.drawImage(0, i * height, base);
        p.fillRect(i * width / n, i * height, width / n, height, QColor(200, 40, 40));
    }
    return stack;
}

// Saves a stack of pages (page height given) with the named libvips saver.
bool save_pages(const QImage& stack, int page_height, const QString& path, bool animated) {
    // Four unsigned-char bands match RGBA8888's four bytes per pixel, so libvips reads the stack's
    // bytes as they lie.
    VipsImage* image =
        vips_image_new_from_memory_copy(stack.constBits(), stack.sizeInBytes(), stack.width(),
                                        stack.height(), 4, VIPS_FORMAT_UCHAR);
    if (!image) return false;
    // page-height tells the saver that the tall image holds stack height / page_height pages; the
    // saver is picked from the path's extension.
    vips_image_set_int(image, "page-height", page_height);
    if (animated) {
        // For the GIF, 36000 / 600 gives 60 frames, each with an 80 ms delay; loop 0 means it
        // repeats forever.
        const int n = stack.height() / page_height;
        std::vector<int> delays(size_t(n), 80);
        vips_image_set_array_int(image, "delay", delays.data(), n);
        vips_image_set_int(image, "loop", 0);
    }
    const QByteArray file = QFile::encodeName(path);
    const int rc = vips_image_write_to_file(image, file.constData(), nullptr);
    // The reference is dropped whether the write worked or not; rc 0 means success.
    g_object_unref(image);
    return rc == 0;
}

bool make_pdf(const QString& path, int pages) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 150 dpi an A4 page is about 1240 x 1754 device pixels, so the picture at (100, 100) and
    // the caption at y 1100 both fit.
    pdf.setResolution(150);
    QPainter p(&pdf);
    const QImage art = photo(1200, 900);
    for (int i = 0; i < pages; ++i) {
        // A new page comes before every page but the first, so the document has no blank leading
        // page.
        if (i > 0) pdf.newPage();
        p.drawImage(QRect(100, 100, 1000, 750), art);
        p.setFont(QFont(QStringLiteral("Sans"), 40));
        p.drawText(QPoint(100, 1100), QStringLiteral("Página %1").arg(i + 1));
    }
    // Finishing the painter completes the PDF, and its result is the function's result.
    return p.end();
}

bool link_as(const QString& source, const QString& target) {
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) ==
           0;
}

}  // namespace

int make_tour_folder(const QString& folder, const QString& samples, const QStringList& kinds) {
    QDir().mkpath(folder);
    const QDir out(folder);
    // An empty kinds list keeps every kind.
    const auto wanted = [&kinds](const char* ext) {
        return kinds.isEmpty() || kinds.contains(QLatin1String(ext));
    };
    int count = 0;
    if (QFileInfo(samples).isDir()) {
        QDirIterator it(samples, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString ext = info.suffix().toLower();
            // Files ending in tsv or md are skipped, as is any extension left out by kinds.
            if (ext == QLatin1String("tsv") || ext == QLatin1String("md")) continue;
            if (!kinds.isEmpty() && !kinds.contains(ext)) continue;
            // The parent folder's name is prefixed, so jpg/a.png becomes jpg_a.png. Equal results
            // from two folders make the link fail and the whole call return -1.
            const QString name = info.dir().dirName() + QLatin1Char('_') + info.fileName();
            // QFile::link makes symbolic links to the samples, unlike the hard links of link_as.
            if (!QFile::link(info.absoluteFilePath(), out.filePath(name))) return -1;
            ++count;
        }
    }
    // Big camera JPEGs spread through the tour (distinct paths, one file's bytes).
    if (wanted("jpg")) {
        const QString jpeg = out.filePath(QStringLiteral("zz_source.jpg"));
        // 6000 x 4000 is 24 megapixels, about 96 MB once decoded at four bytes per pixel.
        if (!photo(6000, 4000).save(jpeg, "JPG", 90)) return -1;
        ++count;
        for (int i = 0; i < 12; ++i) {
            // Every second letter from a to w gives a_camera through w_camera, twelve distinct
            // names linked to one file.
            const QString name = QStringLiteral("%1_camera.jpg").arg(QChar('a' + i * 2));
            if (!link_as(jpeg, out.filePath(name))) return -1;
            ++count;
        }
    }
    // Each generated file is made only when its extension is wanted and counts once it is made.
    struct Made {
        const char* ext;
        std::function<bool()> make;
    } const made[] = {
        {"gif",
         [&] {
             return save_pages(frame_stack(800, 600, 60), 600,
                               out.filePath(QStringLiteral("c_anim.gif")), true);
         }},
        {"webp",
         [&] {
             return save_pages(frame_stack(1200, 900, 40), 900,
                               out.filePath(QStringLiteral("k_anim.webp")), true);
         }},
        {"tif",
         [&] {
             // Eight 4000 x 3000 RGBA pages form a 4000 x 24000 stack, about 366 MiB of pixels,
             // before libvips copies it.
             return save_pages(frame_stack(4000, 3000, 8), 3000,
                               out.filePath(QStringLiteral("m_pages.tif")), false);
         }},
        {"pdf", [&] { return make_pdf(out.filePath(QStringLiteral("p_document.pdf")), 8); }},
    };
    for (const Made& m : made) {
        if (!wanted(m.ext)) continue;
        if (!m.make()) return -1;
        ++count;
    }
    // The count covers the linked samples, the 13 JPEG names and each generated file.
    return count;
}

}  // namespace orvane::bench
