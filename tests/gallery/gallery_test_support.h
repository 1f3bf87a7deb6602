#pragma once

// Helpers shared by the gallery tests: generated photos, catalogue rows and waiting for the
// event loop.

#include <functional>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace orvane::testing {

// Runs the event loop until done() holds or ms pass; true when it held.
inline bool wait_for(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

// Writes a small JPEG of one colour (with a lighter stripe, so pictures differ).
inline QString write_photo(const QString& path, const QColor& colour = Qt::darkCyan, int width = 64,
                           int height = 48) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < height; ++y) image.setPixelColor(width / 2, y, colour.lighter(160));
    EXPECT_TRUE(image.save(path, "JPEG")) << path.toStdString();
    return path;
}

// A catalogue row as a query returns it, for a file that need not exist.
inline QVariantMap row_of(const QString& path, qint64 size = 1000, bool favorite = false,
                          qint64 mtime = 1700000000000000000LL) {
    const QFileInfo info(path);
    return {{QStringLiteral("path"), path},
            {QStringLiteral("folder"), info.absolutePath()},
            {QStringLiteral("name"), info.fileName()},
            {QStringLiteral("ext"), info.suffix().toLower()},
            {QStringLiteral("size"), size},
            {QStringLiteral("mtime"), mtime},
            {QStringLiteral("favorite"), favorite ? 1 : 0}};
}

}  // namespace orvane::testing
