// Build-time tool: lays the application logo out as a hicolor icon theme under the given folder,
// the SVG document as the scalable icon and a PNG rendering of it at each fixed size, so that the
// installed icons are the program's own drawing and cannot drift from it.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include "theme/logo.h"

namespace {

constexpr int SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};
const QString ICON_NAME = QStringLiteral("orvane-photos");

bool fail(const QString& what) {
    std::fprintf(stderr, "render-icons: cannot write %s\n", qPrintable(what));
    return false;
}

bool write_svg(const QDir& root) {
    const QString folder = root.filePath(QStringLiteral("scalable/apps"));
    const QString path = QDir(folder).filePath(ICON_NAME + QStringLiteral(".svg"));
    QFile out(path);
    const QByteArray bytes(orvane::theme::APP_ICON_SVG);
    if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(bytes) != bytes.size()) {
        return fail(path);
    }
    return true;
}

bool write_png(const QDir& root, int size) {
    const QString folder = root.filePath(QStringLiteral("%1x%1/apps").arg(size));
    const QString path = QDir(folder).filePath(ICON_NAME + QStringLiteral(".png"));
    const QImage image = orvane::theme::app_icon_image(size).convertToFormat(QImage::Format_ARGB32);
    if (!QDir().mkpath(folder) || !image.save(path, "PNG")) return fail(path);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <hicolor folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = write_svg(root);
    for (int size : SIZES) ok = write_png(root, size) && ok;
    return ok ? 0 : 1;
}
