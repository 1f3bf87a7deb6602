#include "dialogs/scroll_body.h"

#include <QScrollBar>

namespace orvane::dialogs {

ScrollBody::ScrollBody(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // The dialog's own background shows through (setWidget turned the filling on).
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

QSize ScrollBody::sizeHint() const {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    QSize hint = content->sizeHint();
    if (content->hasHeightForWidth()) hint.setHeight(content->heightForWidth(hint.width()));
    // Room for the scroll bar, so that the content keeps its width when it has to scroll.
    hint.rwidth() += verticalScrollBar()->sizeHint().width();
    return hint;
}

QSize ScrollBody::minimumSizeHint() const {
    const QWidget* content = widget();
    const int width = content ? content->minimumSizeHint().width() : 0;
    return {width + verticalScrollBar()->sizeHint().width(), 60};
}

}  // namespace orvane::dialogs
