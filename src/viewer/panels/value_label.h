#pragma once

#include <QLabel>
#include <QString>

namespace orvane::viewer {

// A value of the information panel: plain text, selectable with the mouse, wrapped at spaces and,
// inside runs too long for a line (file names, serial numbers), anywhere, so that it never makes
// the panel wider than it is. What is copied is the value itself, without the break marks.
class ValueLabel : public QLabel {
    Q_OBJECT

  public:
    ValueLabel(const QString& value, QWidget* parent);

    const QString& value() const { return value_; }
    // The selection, or the whole value when nothing is selected, as the file holds it.
    QString copied_text() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QString value_;
};

// `text` with a zero-width break opportunity between the characters of every run without spaces
// longer than `longest_run` characters; characters made of several code points stay whole.
QString breakable(const QString& text, int longest_run = 16);

}  // namespace orvane::viewer
