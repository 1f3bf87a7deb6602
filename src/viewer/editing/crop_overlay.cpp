/*
 * Implements the crop mode as a child widget covering the image canvas. The crop rectangle is kept
 * in the pixels of the image as the view turns it, and the canvas's on-screen image rectangle
 * converts between widget and image points. start rebuilds the ratio choices, selects the whole
 * image and may zoom the canvas out so the bar fits below the picture. Mouse presses pick a handle
 * with handle_at, and each move rebuilds the rectangle from the drag's start through drag_crop.
 * Every change passes through changed, which updates the size label, repaints and emits
 * cropChanged. place_bar fits the bottom bar to the width, first by dropping button texts and then
 * by stacking it in two rows.
 */
#include "viewer/editing/crop_overlay.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "theme/icons.h"
#include "theme/palette.h"
#include "viewer/canvas/image_canvas.h"

namespace orvane::viewer {

namespace {

// Widget pixels, so the tolerance stays the same at any zoom.
constexpr double GRAB = 10.0;  // how far from a side or corner the pointer still holds it
// Side of each square handle, in widget pixels.
constexpr int HANDLE = 8;

}  // namespace

CropOverlay::CropOverlay(ImageCanvas& canvas) : QWidget(&canvas), canvas_(canvas) {
    setObjectName(QStringLiteral("cropOverlay"));
    // Strong focus lets Enter and Esc reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves without a pressed button, so the cursor can follow the handle under
    // the pointer.
    setMouseTracking(true);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("cropBar"));
    bar_->setAttribute(Qt::WA_StyledBackground, true);
    bar_->setStyleSheet(QStringLiteral("#cropBar { background: %1; border: 1px solid %2; "
                                       "border-radius: 8px; }")
                            .arg(QLatin1String(theme::SURFACE), QLatin1String(theme::BORDER)));
    // Two parts side by side, or one above the other when the canvas is narrow.
    bar_layout_ = new QBoxLayout(QBoxLayout::LeftToRight, bar_);
    bar_layout_->setContentsMargins(10, 6, 10, 6);
    bar_layout_->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    bar_layout_->addLayout(row, 1);
    bar_layout_->addLayout(buttons);
    ratio_label_ = new QLabel(QStringLiteral("Proporção"), bar_);
    row->addWidget(ratio_label_);
    ratio_box_ = new QComboBox(bar_);
    ratio_box_->setObjectName(QStringLiteral("cropRatio"));
    // The combo and the buttons never take focus, so Enter stays with the overlay instead of
    // pressing a focused button.
    ratio_box_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(ratio_box_);
    size_label_ = new QLabel(bar_);
    size_label_->setObjectName(QStringLiteral("cropSize"));
    row->addWidget(size_label_);
    note_label_ = new QLabel(bar_);
    note_label_->setObjectName(QStringLiteral("key"));
    note_label_->setWordWrap(true);
    row->addWidget(note_label_, 1);
    snap_btn_ = new QPushButton(QStringLiteral("Encaixar na grade"), bar_);
    snap_btn_->setObjectName(QStringLiteral("cropSnap"));
    snap_btn_->setToolTip(
        QStringLiteral("Move o canto do recorte para a grade de blocos do JPEG, para recortar "
                       "sem perda de qualidade"));
    buttons->addWidget(snap_btn_);
    in_place_btn_ = new QPushButton(theme::icon(QStringLiteral("save")),
                                    QStringLiteral("Salvar no arquivo"), bar_);
    in_place_btn_->setObjectName(QStringLiteral("cropInPlace"));
    buttons->addWidget(in_place_btn_);
    copy_btn_ =
        new QPushButton(theme::icon(QStringLiteral("save")), QStringLiteral("Salvar como…"), bar_);
    copy_btn_->setObjectName(QStringLiteral("cropSaveAs"));
    buttons->addWidget(copy_btn_);
    cancel_btn_ = new QPushButton(QStringLiteral("Cancelar"), bar_);
    QPushButton* cancel = cancel_btn_;
    buttons->addWidget(cancel);
    // Tooltips copy the texts because compact mode blanks these buttons' texts.
    for (QPushButton* b : {in_place_btn_, copy_btn_, cancel}) b->setToolTip(b->text());
    for (QPushButton* b : {snap_btn_, in_place_btn_, copy_btn_, cancel})
        b->setFocusPolicy(Qt::NoFocus);

    // activated fires only on a user's choice, not on the setCurrentIndex in set_ratio, so the two
    // cannot trigger each other.
    connect(ratio_box_, &QComboBox::activated, this, [this](int i) {
        const QVariant v = ratio_box_->itemData(i);
        set_ratio(CropRatio{v.toSize().width(), v.toSize().height()});
    });
    connect(snap_btn_, &QPushButton::clicked, this, [this] {
        // Does nothing until offer_snap has supplied a position.
        if (snapped_) set_crop(*snapped_);
    });
    connect(in_place_btn_, &QPushButton::clicked, this,
            [this] { emit applyRequested(crop_, true); });
    connect(copy_btn_, &QPushButton::clicked, this, [this] { emit applyRequested(crop_, false); });
    connect(cancel, &QPushButton::clicked, this, [this] { emit cancelled(); });
    // Stays hidden until start.
    hide();
}

QSize CropOverlay::image_size() const {
    const QSize size = canvas_.image().size();
    // A quarter turn swaps the sides: 4000x3000 turned by 90 gives 3000x4000.
    return canvas_.rotation() % 180 != 0 ? size.transposed() : size;
}

void CropOverlay::start(bool in_place, const QString& note) {
    in_place_ = in_place;
    in_place_btn_->setVisible(in_place);
    note_label_->setText(note);
    note_label_->setVisible(!note.isEmpty());
    ratio_box_->clear();
    // The choices are rebuilt on every start because they depend on the image size.
    for (const CropRatioChoice& c : crop_ratio_choices(image_size()))
        ratio_box_->addItem(c.label, QSize(c.ratio.w, c.ratio.h));
    // The ratio goes back to its default and the snap is withdrawn, so nothing carries over from
    // an earlier crop.
    ratio_ = {};
    snapped_.reset();
    snap_btn_->hide();
    // Recorded so paintEvent can notice a turn made during the crop.
    started_size_ = image_size();
    crop_ = QRect(QPoint(0, 0), started_size_);
    setGeometry(0, 0, canvas_.width(), canvas_.height());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    // The bar must be placed first, because the room below depends on bar_->y().
    place_bar();
    // The picture (centred) drawn small enough to leave the bar below it and room for the
    // handles.
    const QSize shown = image_size();
    const double room_w = width() - 2.0 * GRAB;
    // Keeps equal margins above and below the centred picture: with a height of 800 and the bar's
    // top at 740, the band is 60 + 10 = 70, so room_h = 800 - 140 = 660.
    const double room_h = height() - 2.0 * (height() - bar_->y() + GRAB);
    if (!shown.isEmpty() && room_w > 0 && room_h > 0) {
        const double z = std::min(room_w / shown.width(), room_h / shown.height());
        // The view is only ever zoomed out, never in.
        if (z < canvas_.zoom()) canvas_.zoom_to(z);
    }
    changed();
}

void CropOverlay::set_crop(const QRect& rect) {
    // Clipped to the image bounds; a rectangle wholly outside becomes empty.
    crop_ = rect.intersected(QRect(QPoint(0, 0), image_size()));
    changed();
}

void CropOverlay::set_ratio(CropRatio ratio) {
    ratio_ = ratio;
    // Makes the combo follow a ratio set from code; when no item matches, the selection is left as
    // it was.
    for (int i = 0; i < ratio_box_->count(); ++i)
        if (ratio_box_->itemData(i).toSize() == QSize(ratio.w, ratio.h))
            ratio_box_->setCurrentIndex(i);
    crop_ = fit_ratio(crop_, ratio_);
    changed();
}

void CropOverlay::offer_snap(std::optional<QRect> snapped) {
    snapped_ = snapped;
    // Shown only when saving into the file is offered, because the grid belongs to the file.
    snap_btn_->setVisible(snapped.has_value() && in_place_);
    // The button's visibility changes the bar's width, so the bar is laid out again.
    place_bar();
}

void CropOverlay::changed() {
    size_label_->setText(QStringLiteral("%1 × %2 px").arg(crop_.width()).arg(crop_.height()));
    update();
    emit cropChanged(crop_);
}

QPointF CropOverlay::to_widget(QPointF p) const {
    const QRectF shown = canvas_.image_rect_on_screen();
    const QSize size = image_size();
    // An empty image returns the point unchanged instead of dividing by zero; to_image does the
    // same for an empty shown rectangle.
    if (size.isEmpty()) return p;
    // A linear map: with an image 4000 wide shown 800 px wide from x = 100, image x = 2000 lands
    // at 100 + 2000 * 800 / 4000 = 500.
    return {shown.left() + p.x() * shown.width() / size.width(),
            shown.top() + p.y() * shown.height() / size.height()};
}

QPointF CropOverlay::to_image(QPointF p) const {
    const QRectF shown = canvas_.image_rect_on_screen();
    const QSize size = image_size();
    if (shown.isEmpty()) return p;
    return {(p.x() - shown.left()) * size.width() / shown.width(),
            (p.y() - shown.top()) * size.height() / shown.height()};
}

QRectF CropOverlay::crop_on_widget() const {
    // The far corner uses x + width, since QRect's bottomRight stops one pixel short of the
    // covered area.
    return QRectF(to_widget(crop_.topLeft()),
                  to_widget(QPointF(crop_.x() + crop_.width(), crop_.y() + crop_.height())));
}

CropHandle CropOverlay::handle_at(QPointF p) const {
    const QRectF r = crop_on_widget();
    // Corners are tested first, so they win where two sides meet. Sides count only within the
    // rectangle's span widened by GRAB, and any other point inside the rectangle moves it.
    const bool near_l = std::abs(p.x() - r.left()) <= GRAB,
               near_r = std::abs(p.x() - r.right()) <= GRAB;
    const bool near_t = std::abs(p.y() - r.top()) <= GRAB,
               near_b = std::abs(p.y() - r.bottom()) <= GRAB;
    const bool across = p.y() > r.top() - GRAB && p.y() < r.bottom() + GRAB;
    const bool along = p.x() > r.left() - GRAB && p.x() < r.right() + GRAB;
    if (near_t && near_l) return CropHandle::TopLeft;
    if (near_t && near_r) return CropHandle::TopRight;
    if (near_b && near_l) return CropHandle::BottomLeft;
    if (near_b && near_r) return CropHandle::BottomRight;
    if (near_l && across) return CropHandle::Left;
    if (near_r && across) return CropHandle::Right;
    if (near_t && along) return CropHandle::Top;
    if (near_b && along) return CropHandle::Bottom;
    if (r.contains(p)) return CropHandle::Move;
    return CropHandle::None;
}

bool CropOverlay::event(QEvent* event) {
    // Enter and Esc belong to the crop while it is open, not to the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CropOverlay::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter writes into the file when that was offered at start, otherwise into a new
            // file.
            emit applyRequested(crop_, in_place_);
            return;
        case Qt::Key_Escape:
            emit cancelled();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CropOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    // The handle, the start point and the rectangle are kept, and every move is computed from
    // them, so rounding does not build up over a drag.
    drag_ = handle_at(p);
    drag_from_ = p;
    drag_start_ = crop_;
    if (drag_ == CropHandle::None) {
        // A drag outside draws a new rectangle from where it starts.
        const QPointF at = to_image(p);
        const QSize size = image_size();
        // Clamped inside the image, so a press left of the picture starts at column 0.
        const QPoint corner(std::clamp(int(std::lround(at.x())), 0, size.width() - 1),
                            std::clamp(int(std::lround(at.y())), 0, size.height() - 1));
        drag_start_ = QRect(corner, QSize(1, 1));
        crop_ = drag_start_;
        // The new 1x1 rectangle is then dragged by its bottom-right corner.
        drag_ = CropHandle::BottomRight;
        changed();
    }
    update();
}

void CropOverlay::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // With no drag under way, a move only sets the cursor shape.
    if (drag_ == CropHandle::None) {
        switch (handle_at(p)) {
            case CropHandle::TopLeft:
            case CropHandle::BottomRight:
                setCursor(Qt::SizeFDiagCursor);
                break;
            case CropHandle::TopRight:
            case CropHandle::BottomLeft:
                setCursor(Qt::SizeBDiagCursor);
                break;
            case CropHandle::Left:
            case CropHandle::Right:
                setCursor(Qt::SizeHorCursor);
                break;
            case CropHandle::Top:
            case CropHandle::Bottom:
                setCursor(Qt::SizeVerCursor);
                break;
            case CropHandle::Move:
                setCursor(Qt::SizeAllCursor);
                break;
            case CropHandle::None:
                setCursor(Qt::CrossCursor);
        }
        return;
    }
    // Both points are mapped to the image, so the delta is in image pixels: with the picture shown
    // at a quarter of its size, 10 widget pixels become 40.
    const QPointF a = to_image(drag_from_), b = to_image(p);
    const QPoint delta(int(std::lround(b.x() - a.x())), int(std::lround(b.y() - a.y())));
    // The ratio and the image size go along with the starting rectangle to drag_crop.
    crop_ = drag_crop(drag_start_, drag_, delta, ratio_, image_size());
    changed();
}

void CropOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Ending the drag hides the size badge on the next paint.
    drag_ = CropHandle::None;
    update();
}

void CropOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_bar();
}

void CropOverlay::place_bar() {
    // Leaves a 12 px margin at each side of the canvas.
    const int room = std::max(0, width() - 24);
    // Narrow: the buttons show their icons alone (their texts stay as tips), then the bar takes
    // two rows.
    auto compact = [&](bool on) {
        ratio_label_->setVisible(!on);
        in_place_btn_->setText(on ? QString() : QStringLiteral("Salvar no arquivo"));
        copy_btn_->setText(on ? QString() : QStringLiteral("Salvar como…"));
        cancel_btn_->setText(on ? QString() : QStringLiteral("Cancelar"));
        cancel_btn_->setIcon(on ? theme::icon(QStringLiteral("close")) : QIcon());
    };
    // The layout is reset to full texts in one row each time, so a wider canvas restores them.
    compact(false);
    bar_layout_->setDirection(QBoxLayout::LeftToRight);
    // The previous cap is lifted so sizeHint reports the bar's natural width.
    bar_->setMaximumWidth(QWIDGETSIZE_MAX);
    // Activating the layout makes sizeHint reflect the changes just made.
    bar_layout_->activate();
    if (bar_->sizeHint().width() > room) {
        compact(true);
        bar_layout_->activate();
    }
    // Two rows only when even the icon-only bar is too wide.
    if (bar_->sizeHint().width() > room) bar_layout_->setDirection(QBoxLayout::TopToBottom);
    // The cap makes the word-wrapped note wrap within the room.
    bar_->setMaximumWidth(room);
    bar_->adjustSize();
    const QSize size(std::min(bar_->sizeHint().width(), room), bar_->sizeHint().height());
    // Centred horizontally, 12 px above the bottom edge.
    bar_->setGeometry((width() - size.width()) / 2, height() - size.height() - 12, size.width(),
                      size.height());
}

void CropOverlay::paintEvent(QPaintEvent*) {
    // The shown image's size changes when the view is turned during the crop.
    if (image_size() != started_size_) {
        // Turned meanwhile: the rectangle starts again over the whole picture.
        started_size_ = image_size();
        crop_ = fit_ratio(QRect(QPoint(0, 0), started_size_), ratio_);
        changed();
    }
    QPainter p(this);
    const QRectF r = crop_on_widget();
    // The outside darkened.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRect(r);
    // The frame is subtracted from the whole widget, so only the outside is darkened.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
    // The thirds, then the frame and its handles.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // Lines at one and two thirds across and down.
    for (int i = 1; i < 3; ++i) {
        const double x = r.left() + r.width() * i / 3.0, y = r.top() + r.height() * i / 3.0;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.setPen(QPen(QColor(theme::CYAN), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setBrush(QColor(theme::CYAN));
    p.setPen(Qt::NoPen);
    const QPointF centre = r.center();
    // Eight handles: the four corners and the midpoints of the four sides.
    for (const QPointF& at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                              QPointF(centre.x(), r.top()), QPointF(centre.x(), r.bottom()),
                              QPointF(r.left(), centre.y()), QPointF(r.right(), centre.y())})
        p.drawRect(QRectF(at.x() - HANDLE / 2.0, at.y() - HANDLE / 2.0, HANDLE, HANDLE));
    // The size while dragging, beside the rectangle.
    if (drag_ != CropHandle::None) {
        const QString text = QStringLiteral("%1 × %2").arg(crop_.width()).arg(crop_.height());
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        const QRectF box = QRectF(p.fontMetrics().boundingRect(text)).adjusted(-6, -3, 6, 3);
        QPointF at(r.left() + 6, r.top() + 6);
        // Keeps the badge inside the widget's bottom edge.
        if (at.y() + box.height() > height()) at.setY(height() - box.height());
        const QRectF place(at, box.size());
        p.setBrush(QColor(7, 17, 31, 220));
        p.drawRoundedRect(place, 4, 4);
        p.setPen(QColor(theme::TEXT));
        p.drawText(place, Qt::AlignCenter, text);
    }
}

}  // namespace orvane::viewer
