/*
 * Test helpers for the viewer benchmarks. One part draws a gradient test image, saves it as a JPEG
 * and spreads it into a folder through hard links. Another waits for a condition by running Qt
 * events until it holds or a deadline passes. The last reads this process's memory figures from
 * /proc/self/status, in MiB, or -1 when the file or field is missing.
 */
#include "bench_support.h"

#include <chrono>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QThread>

#include <unistd.h>

namespace orvane::bench {

QImage photo(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(0.5, QColor(220, 180, 90));
    g.setColorAt(1, QColor(40, 120, 60));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 120), 3));
    // Lines start every 97 pixels and run from (x, 0) to (width - x, height), so each one crosses
    // the centre; width 300 draws them at x = 0, 97, 194 and 291.
    for (int x = 0; x < width; x += 97) p.drawLine(x, 0, width - x, height);
    return img;
}

QString photo_folder(const QString& dir, int width, int height, int count, const QString& prefix) {
    const QDir base(dir);
    const QString source = base.filePath(QStringLiteral("source.jpg"));
    if (!photo(width, height).save(source, "JPG", 90)) return {};
    const QString folder = base.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    // The width of the largest index: count 120 gives "119", three digits, so names run from
    // prefix000 to prefix119.
    const int digits = int(QString::number(count - 1).size());
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i).rightJustified(digits, QLatin1Char('0'));
        const QByteArray target = QFile::encodeName(QDir(folder).filePath(name + ".jpg"));
        // Hard links share the source's bytes, so count files cost one file's disk space; a name
        // that already exists makes link fail and the whole call return empty.
        if (::link(QFile::encodeName(source).constData(), target.constData()) != 0) return {};
    }
    return folder;
}

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool wait_until(const std::function<bool()>& done, int ms) {
    const double end = now_ms() + ms;
    while (!done()) {
        if (now_ms() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Outside a running event loop, processEvents leaves objects awaiting deleteLater alone;
        // the program's own loop would delete them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pause keeps the loop from spinning at full speed while no event is pending; it is
        // skipped once done() holds.
        if (!done()) QThread::usleep(200);
    }
    return true;
}

namespace {
// A "Vm...:" line of /proc/self/status in MiB, or -1.
double status_mib(const QByteArray& key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}
}  // namespace

double peak_rss_mib() {
    return status_mib("VmHWM:");
}

double rss_mib() {
    return status_mib("VmRSS:");
}

double anon_rss_mib() {
    return status_mib("RssAnon:");
}

}  // namespace orvane::bench
