/*
 * Paints the reject mark and five stars, and maps pointer positions to marks and ratings. Each
 * mark takes MARK pixels followed by a GAP. mark_at turns an x into a slot, and rating_at turns
 * that slot into the rating a click asks for, given the rating shown. Mouse moves track the
 * hovered mark for the preview and tooltip, and a left-button release emits ratingChosen. The
 * shown rating changes only through set_rating.
 */
#include "viewer/panels/rating_stars.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "theme/palette.h"

namespace orvane::viewer {

namespace {

constexpr int MARK = 22;  // the side of one mark
constexpr int GAP = 4;
constexpr int MARKS = 6;  // the reject mark and five stars

// Ten points alternate between the outer radius and an inner one of 0.45 times it. They start
// straight up at -π/2 and step 36° each.
QPainterPath star(QRectF box) {
    QPainterPath path;
    const QPointF centre = box.center();
    const double outer = box.width() / 2, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Both %1 placeholders take the mark number, e.g. "3 estrelas (Alt+3)".
QString tip(int mark) {
    if (mark == 0) return QStringLiteral("Rejeitar (Alt+X)");
    if (mark == 1) return QStringLiteral("1 estrela (Alt+1)");
    return QStringLiteral("%1 estrelas (Alt+%1)").arg(mark);
}

}  // namespace

RatingStars::RatingStars(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ratingStars"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Classificação"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An unchanged rating skips the repaint.
void RatingStars::set_rating(int rating) {
    if (rating == rating_) return;
    rating_ = rating;
    update();
}

// 6 × 22 + 5 × 4 = 152 pixels wide and 22 high.
QSize RatingStars::sizeHint() const {
    return {MARKS * MARK + (MARKS - 1) * GAP, MARK};
}

// With a 26-pixel pitch, x = 30 gives slot 1, which is 4 pixels in and so on a star. x = 24 lies
// in the gap after mark 0 and gives -1, and x = 156 gives slot 6, which is also -1.
int RatingStars::mark_at(int x) const {
    if (x < 0) return -1;
    const int slot = x / (MARK + GAP);
    if (slot >= MARKS || x - slot * (MARK + GAP) >= MARK) return -1;
    return slot;
}

// The reject mark toggles between -1 and 0, and a star toggles between its own number and 0. With
// rating 3, the third star asks for 0 and the fifth asks for 5.
std::optional<int> RatingStars::rating_at(int x) const {
    const int mark = mark_at(x);
    if (mark < 0) return std::nullopt;
    if (mark == 0) return rating_ == -1 ? 0 : -1;
    return rating_ == mark ? 0 : mark;
}

// Each mark is drawn inset by 2 pixels in its box. The cross turns the danger colour when the
// rating is -1.
void RatingStars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor lit(theme::CYAN), dim(theme::BORDER), danger(theme::DANGER), muted(theme::MUTED);
    for (int mark = 0; mark < MARKS; ++mark) {
        const QRectF box(mark * (MARK + GAP) + 2, 2, MARK - 4, MARK - 4);
        const bool hover = mark == hovered_;
        if (mark == 0) {
            const bool on = rating_ == -1;
            QPen pen(on ? danger : (hover ? muted : dim), 2.2);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            const QRectF cross = box.adjusted(4, 4, -4, -4);
            p.drawLine(cross.topLeft(), cross.bottomRight());
            p.drawLine(cross.topRight(), cross.bottomLeft());
            continue;
        }
        // Stars up to the hovered one get a lit outline as a preview, but only stars up to the
        // real rating are filled. Hovering the reject mark lights none.
        const bool on = rating_ >= mark || (hovered_ > 0 && mark <= hovered_);
        p.setPen(QPen(on ? lit : (hover ? muted : dim), 1.4));
        p.setBrush(rating_ >= mark ? lit : Qt::transparent);
        p.drawPath(star(box));
    }
}

// The tooltip and repaint change only when the pointer moves onto another mark or off all marks.
void RatingStars::mouseMoveEvent(QMouseEvent* event) {
    const int mark = mark_at(int(event->position().x()));
    if (mark != hovered_) {
        hovered_ = mark;
        setToolTip(mark >= 0 ? tip(mark) : QString());
        update();
    }
}

void RatingStars::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const auto rating = rating_at(int(event->position().x()))) emit ratingChosen(*rating);
}

// Leaving the widget drops the hover preview.
void RatingStars::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

}  // namespace orvane::viewer
