#include "theme/icons.h"

#include <list>
#include <utility>

#include <QCoreApplication>
#include <QHash>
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

QIcon render(const QString& name, const QString& colour, const QString& disabled_colour) {
    QIcon result;
    const std::pair<QString, QIcon::Mode> modes[] = {
        {colour, QIcon::Normal},
        {QString::fromLatin1(CYAN), QIcon::Active},
        {disabled_colour, QIcon::Disabled},
    };
    for (const auto& [c, mode] : modes) {
        QSvgRenderer renderer(svg(name, c));
        for (int size : SIZES) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            {
                QPainter p(&pm);
                p.setRenderHint(QPainter::Antialiasing, true);
                renderer.render(&p, QRectF(0, 0, size, size));
            }
            result.addPixmap(pm, mode, QIcon::Off);
        }
    }
    return result;
}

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
        QIcon made = render(name, colour, disabled);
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
