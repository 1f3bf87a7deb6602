#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QMenu;

class QWidget;

namespace orvane::viewer {

class Settings;
class ViewerActions;
class ViewerState;
class WindowHooks;

// The two menus of the viewer, built on demand: the full one behind the top bar's "more" button
// and the short context menu of the canvas.
class ViewerMenus : public QObject {
    Q_OBJECT

  public:
    static constexpr int RECENT_IN_MENU = 10;

    ViewerMenus(const ViewerState& state, WindowHooks& hooks, Settings& settings,
                ViewerActions& actions, QWidget& window);

    // Empties menu and fills it; full adds recent files, default viewer, about and quit.
    void fill_menu(QMenu* menu, bool full);
    // The short menu, run modally at the global position.
    void context_menu(const QPoint& global_pos);
    // The editing actions (crop, resize, histogram), shown after the turns while an image is.
    void set_edit_actions(const QList<QAction*>& actions) { edit_actions_ = actions; }
    // The rating actions (a submenu "Classificação") and the keyword action.
    void set_tag_actions(const QList<QAction*>& ratings, QAction* keywords) {
        rating_actions_ = ratings;
        keywords_action_ = keywords;
    }

  private:
    const ViewerState& state_;
    WindowHooks& hooks_;
    Settings& settings_;
    ViewerActions& actions_;
    QWidget& window_;
    QList<QAction*> edit_actions_;
    QList<QAction*> rating_actions_;
    QAction* keywords_action_ = nullptr;
};

}  // namespace orvane::viewer
