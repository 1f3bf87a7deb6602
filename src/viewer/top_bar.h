#pragma once

#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace orvane::viewer {

class MainWindow;

// The bar above the canvas: logo, library and view buttons, file name and counter, the update
// button, pages, animation, navigation, zoom, rotation, presentation and the "more" menu.
class TopBar : public QWidget {
    Q_OBJECT

  public:
    explicit TopBar(MainWindow& window);

    QLabel* lbl_name = nullptr;
    QLabel* lbl_count = nullptr;
    QPushButton* library_btn = nullptr;
    QToolButton* view_btn = nullptr;
    QPushButton* update_btn = nullptr;
    QWidget* page_box = nullptr;
    QLabel* lbl_page = nullptr;
    QToolButton* btn_anim = nullptr;
    QToolButton* zoom_btn = nullptr;
    QMenu* zoom_menu = nullptr;
    QToolButton* more_btn = nullptr;
    QMenu* more_menu = nullptr;

    // A tool button showing the action: 20 x 20 icon, auto-raise, no focus, tooltip of its text
    // and its first shortcut in native notation.
    static QToolButton* tool_button(QAction* action, QWidget* parent);
    // A 1 x 22 separator in the border colour.
    static QFrame* separator(QWidget* parent);
    // "text  (shortcut)", or the text alone without a shortcut.
    static QString tooltip_of(const QAction* action);
};

}  // namespace orvane::viewer
