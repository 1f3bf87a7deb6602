#pragma once

#include <QScrollArea>

namespace orvane::dialogs {

// The body of a dialog: a frameless area that scrolls its content vertically. Its size hint is
// the whole content, so the dialog opens as large as the content needs; on a smaller screen the
// dialog is cut down and the content scrolls instead of being squeezed over itself.
class ScrollBody : public QScrollArea {
  public:
    ScrollBody(QWidget* content, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

}  // namespace orvane::dialogs
