/*
 * Builds the viewer's two menus from the shared actions each time they are needed. fill_menu
 * rebuilds a given QMenu from scratch: ViewerState decides which image-dependent groups appear,
 * and Settings supplies the recent-files list. context_menu runs a throwaway menu holding the
 * short variant. The edit, rating and keyword actions are handed in through the setters before
 * filling, and they appear only while an image is present.
 */
#include "viewer/window/viewer_menus.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "settings/settings.h"
#include "theme/icons.h"
#include "viewer/browsing/file_order.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/window/viewer_actions.h"

namespace orvane::viewer {

// Parented to the window, so it is deleted with it; the referenced state, hooks, settings and
// actions must outlive it.
ViewerMenus::ViewerMenus(const ViewerState& state, WindowHooks& hooks, Settings& settings,
                         ViewerActions& actions, QWidget& window)
    : QObject(&window),
      state_(state),
      hooks_(hooks),
      settings_(settings),
      actions_(actions),
      window_(window) {}

void ViewerMenus::fill_menu(QMenu* menu, bool full) {
    ViewerActions& a = actions_;
    // Submenus of the previous filling are children of the menu: clear() would keep them.
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    // clear() only detaches the shared actions, which stay owned by the window and keep their
    // shortcuts.
    menu->clear();
    menu->addActions({a.a_open, a.a_open_folder, a.a_library, a.a_check_updates});

    if (full) {
        QMenu* recent = menu->addMenu(QStringLiteral("Abertas recentemente"));
        int added = 0;
        // Missing or empty paths are skipped without counting toward RECENT_IN_MENU, so with the
        // first three gone the next ten existing files are shown.
        for (const QString& path : settings_.get_list(QStringLiteral("recent"))) {
            if (added >= RECENT_IN_MENU) break;
            if (path.isEmpty() || !QFileInfo::exists(path)) continue;
            QAction* entry = recent->addAction(display_name(path));
            // The path is captured by value, so the entry still opens it after the settings list
            // changes; the entry dies with its submenu on the next filling.
            connect(entry, &QAction::triggered, &window_, [this, path] { hooks_.open_path(path); });
            ++added;
        }
        // With no existing file the submenu stays visible but greyed out.
        recent->setEnabled(added > 0);
    }
    menu->addSeparator();

    // Without an image but with a current file, only reveal and delete are offered.
    if (state_.image_present()) {
        QMenu* copy = menu->addMenu(theme::icon(QStringLiteral("copy")), QStringLiteral("Copiar"));
        copy->addActions({a.a_copy, a.a_copy_file, a.a_copy_path});
        QMenu* turn = menu->addMenu(theme::icon(QStringLiteral("rotate-right")),
                                    QStringLiteral("Girar e espelhar"));
        turn->addActions({a.a_rot_l, a.a_rot_r, a.a_flip_h, a.a_flip_v});
        menu->addActions(edit_actions_);
        if (!rating_actions_.isEmpty()) {
            QMenu* rating = menu->addMenu(QStringLiteral("Classificação"));
            rating->addActions(rating_actions_);
        }
        if (keywords_action_) menu->addAction(keywords_action_);
        menu->addSeparator();
        // Save is listed only while enabled; the other file actions always are.
        if (a.a_save->isEnabled()) menu->addAction(a.a_save);
        menu->addActions({a.a_save_as, a.a_print});
        menu->addSeparator();
        menu->addActions(
            {a.a_rename, a.a_reveal, a.a_similar, a.a_open_with, a.a_wallpaper, a.a_delete});
        // Relies on current() being non-null whenever image_present() is true.
        if (state_.current()->raw_preview) {
            menu->addSeparator();
            menu->addAction(a.a_raw_full);
        }
        menu->addSeparator();
    } else if (state_.index() >= 0) {
        menu->addActions({a.a_reveal, a.a_delete});
        menu->addSeparator();
    }

    QMenu* sort = menu->addMenu(theme::icon(QStringLiteral("sort")), QStringLiteral("Ordenar por"));
    for (const auto& [key, action] : a.sort_actions) sort->addAction(action);
    sort->addSeparator();
    sort->addAction(a.a_sort_desc);

    QMenu* background = menu->addMenu(QStringLiteral("Fundo"));
    for (const auto& [key, action] : a.bg_actions) background->addAction(action);

    menu->addActions({a.a_slide, a.a_full});
    menu->addSeparator();
    menu->addAction(a.a_settings);
    if (full) {
        menu->addActions({a.a_default, a.a_about});
        menu->addSeparator();
        menu->addAction(a.a_quit);
    }
}

// exec blocks until the menu closes, so any chosen action has already fired before the deletion is
// scheduled.
void ViewerMenus::context_menu(const QPoint& global_pos) {
    auto* menu = new QMenu(&window_);
    fill_menu(menu, false);
    menu->exec(global_pos);
    menu->deleteLater();
}

}  // namespace orvane::viewer
