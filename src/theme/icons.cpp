#include "theme/icons.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <list>
#include <map>
#include <utility>

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "theme/icon_drawings.h"

namespace orvane::theme {
namespace {

constexpr int CACHE_LIMIT = 256;
constexpr int SIZES[] = {16, 20, 24, 32, 48};

const char* elements_of(const QString& name) {
    for (const IconDrawing& d : ICON_DRAWINGS) {
        if (name == QLatin1String(d.name)) return d.elements;
    }
    return "";
}

// The SVG document of one icon in one colour.
QByteArray svg(const QString& name, const QString& colour) {
    QString inner = QString::fromUtf8(elements_of(name));
    inner.replace(QLatin1String("currentColor"), colour);
    const QString doc = QStringLiteral(
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" "
                            "fill=\"none\" stroke=\"%1\" stroke-width=\"1.8\" "
                            "stroke-linecap=\"round\" stroke-linejoin=\"round\">%2</svg>")
                            .arg(colour, inner);
    return doc.toUtf8();
}

QPixmap render(const QString& name, const QString& colour, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(svg(name, colour));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&p, QRectF(0, 0, size, size));
    return pm;
}

// The five sizes in three modes, each pixmap drawn the first time it is asked for: a window
// holding forty actions paints a few of them at one size, not six hundred pixmaps at start-up.
// Picks sizes as the plain pixmap icon does (the smallest at least as large as asked, else the
// largest, by area, scaled down to the size asked).
class DrawnIconEngine : public QIconEngine {
  public:
    DrawnIconEngine(QString name, QString colour, QString disabled_colour)
        : name_(std::move(name)),
          colours_{std::move(colour), QString::fromLatin1(CYAN), std::move(disabled_colour)} {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * dpr, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = best_side(size);
        QSize actual(side, side);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (size.isEmpty()) return {};
        const int at = slot(mode);
        const int side = best_side(size);
        QPixmap& pm = drawn_[std::make_pair(at, side)];
        if (pm.isNull()) pm = render(name_, colours_[at], side);
        const QSize actual = actualSize(size, mode, state);
        if (actual == pm.size()) return pm;
        return pm.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Selected || state != QIcon::Off) return sizes;
        for (int side : SIZES) sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("DrawnIconEngine"); }

  private:
    // Normal (also for Selected), Active, Disabled.
    static int slot(QIcon::Mode mode) {
        return mode == QIcon::Active ? 1 : mode == QIcon::Disabled ? 2 : 0;
    }
    static int best_side(const QSize& size) {
        for (int side : SIZES)
            if (side * side >= size.width() * size.height()) return side;
        return SIZES[std::size(SIZES) - 1];
    }

    QString name_;
    std::array<QString, 3> colours_;
    std::map<std::pair<int, int>, QPixmap> drawn_;  // (mode slot, side) -> pixmap
};

// Least recently used first in the list; the hash points into it.
class IconCache {
  public:
    QIcon get(const QString& name, const QString& colour, const QString& disabled) {
        const QString key = name + QChar(0x1f) + colour + QChar(0x1f) + disabled;
        auto found = index_.find(key);
        if (found != index_.end()) {
            order_.splice(order_.end(), order_, found.value());
            return found.value()->second;
        }
        QIcon made(new DrawnIconEngine(name, colour, disabled));
        order_.emplace_back(key, made);
        index_.insert(key, std::prev(order_.end()));
        while (static_cast<int>(order_.size()) > CACHE_LIMIT) {
            index_.remove(order_.front().first);
            order_.pop_front();
        }
        return made;
    }

    void clear() {
        index_.clear();
        order_.clear();
    }

  private:
    using Entry = std::pair<QString, QIcon>;
    std::list<Entry> order_;
    QHash<QString, std::list<Entry>::iterator> index_;
};

IconCache& cache() {
    static IconCache instance;
    return instance;
}

// Pixmaps must go while the application object still exists.
void clear_cache() {
    cache().clear();
}

}  // namespace

QIcon icon(const QString& name, const QString& colour, const QString& disabled_colour) {
    static const bool registered = [] {
        qAddPostRoutine(clear_cache);
        return true;
    }();
    Q_UNUSED(registered);
    return cache().get(name, colour, disabled_colour);
}

QStringList icon_names() {
    QStringList names;
    for (const IconDrawing& d : ICON_DRAWINGS) names << QString::fromLatin1(d.name);
    return names;
}

QSize icon_size() {
    return {20, 20};
}

}  // namespace orvane::theme
