#pragma once

#include <vector>

#include <QString>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace orvane::viewer {

class ViewerActions;
class ViewerMenus;

// The bar above the canvas: logo, library and view buttons, file name and counter, the update
// button, pages, animation, navigation, zoom, rotation, presentation and the "more" menu.
class TopBar : public QWidget {
    Q_OBJECT

  public:
    // The buttons show actions; the "more" menu is filled by menus each time it opens.
    TopBar(ViewerActions& actions, ViewerMenus& menus, QWidget* parent);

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

    // The file name shown, cut in the middle when it does not fit, with its tooltip.
    void set_name(const QString& name, const QString& tooltip);
    QString name() const { return name_; }

    // A tool button showing the action: 20 x 20 icon, auto-raise, no focus, tooltip of its text
    // and its first shortcut in native notation.
    static QToolButton* tool_button(QAction* action, QWidget* parent);
    // A 1 x 22 separator in the border colour.
    static QFrame* separator(QWidget* parent);
    // "text  (shortcut)", or the text alone without a shortcut.
    static QString tooltip_of(const QAction* action);

  signals:
    // The library button, a percentage of the zoom menu, the animation's play/pause button.
    void libraryRequested();
    void zoomRequested(double zoom);
    void animationToggled();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A run of buttons that a narrow bar hides, lowest priority first; their actions then appear at
    // the top of the "more" menu.
    struct Group {
        std::vector<QWidget*> boxes;
        std::vector<QAction*> actions;
    };
    QWidget* buttons(const std::vector<QAction*>& actions, bool leading_separator,
                     bool trailing_separator);
    // Hides the groups that do not fit in the bar's width, lowest priority first.
    void fit_groups();
    void add_overflow(QMenu* menu);
    void elide_name();

    std::vector<Group> groups_;  // in the order they are hidden
    QString name_;
};

}  // namespace orvane::viewer
