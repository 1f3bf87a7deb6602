/*
 * Connects each command in ViewerActions to what it does: a window method, or a direct call on the
 * canvas, page player, navigator or presentation. Commands use triggered, while the checkable
 * info, thumbnail and sort-direction actions use toggled and receive their new state. The
 * constructor calls this once, after every collaborator exists. The lambdas read the member
 * pointers when they fire, and the sort and background lambdas capture their own keys.
 */
#include <QAction>

#include "viewer/browsing/navigator.h"
#include "viewer/browsing/page_player.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/tagging/photo_tagging.h"
#include "viewer/window/main_window.h"
#include "viewer/window/presentation.h"
#include "viewer/window/viewer_actions.h"

namespace orvane::viewer {

void MainWindow::wire_actions() {
    ViewerActions& a = *actions_;
    connect(a.a_library, &QAction::triggered, this, [this] { open_library(); });
    connect(a.a_check_updates, &QAction::triggered, this, [this] { check_updates(); });
    connect(a.a_open, &QAction::triggered, this, [this] { open_dialog(); });
    connect(a.a_open_folder, &QAction::triggered, this, [this] { open_folder_dialog(); });
    connect(a.a_prev, &QAction::triggered, this, [this] { step(-1); });
    connect(a.a_next, &QAction::triggered, this, [this] { step(+1); });
    connect(a.a_first, &QAction::triggered, this, [this] { go(0); });
    // Last goes to size - 1 with direction -1; with an empty list this passes -1, which is left to
    // loader_->go.
    connect(a.a_last, &QAction::triggered, this,
            [this] { go(int(state_.files().size()) - 1, -1); });
    // Space is handled by the page player, not stepped here.
    connect(a.a_space, &QAction::triggered, this, [this] { player_->space(); });
    connect(a.a_zoom_in, &QAction::triggered, this, [this] { canvas_->zoom_step(+1); });
    connect(a.a_zoom_out, &QAction::triggered, this, [this] { canvas_->zoom_step(-1); });
    connect(a.a_fit, &QAction::triggered, this, [this] { canvas_->zoom_fit(); });
    connect(a.a_fill, &QAction::triggered, this, [this] { canvas_->zoom_fill(); });
    connect(a.a_actual, &QAction::triggered, this, [this] { canvas_->zoom_actual(); });
    // Rotation and mirroring go through the page player, not straight to the canvas.
    connect(a.a_rot_l, &QAction::triggered, this, [this] { player_->rotate(-90); });
    connect(a.a_rot_r, &QAction::triggered, this, [this] { player_->rotate(+90); });
    // flip(true) mirrors horizontally and flip(false) vertically, following the action names.
    connect(a.a_flip_h, &QAction::triggered, this, [this] { player_->flip(true); });
    connect(a.a_flip_v, &QAction::triggered, this, [this] { player_->flip(false); });
    connect(a.a_full, &QAction::triggered, this, [this] { toggle_fullscreen(); });
    connect(a.a_maximize, &QAction::triggered, this, [this] { toggle_maximized(); });
    connect(a.a_escape, &QAction::triggered, this, [this] { escape(); });
    connect(a.a_slide, &QAction::triggered, this, [this] { toggle_slideshow(); });
    // toggled fires on setChecked too, except while apply_settings blocks it; showing the panel
    // also refreshes its tags for the current record.
    connect(a.a_info, &QAction::toggled, this, [this](bool on) {
        presentation_->toggle_info(on);
        // The panel in view shows the photo's rating and keywords.
        if (on && tagging_) tagging_->show(state_.current());
    });
    connect(a.a_thumbs, &QAction::toggled, this,
            [this](bool on) { presentation_->toggle_thumbs(on); });
    connect(a.a_delete, &QAction::triggered, this, [this] { delete_current(); });
    connect(a.a_rename, &QAction::triggered, this, [this] { rename_current(); });
    connect(a.a_save, &QAction::triggered, this, [this] { save_in_place(); });
    connect(a.a_save_as, &QAction::triggered, this, [this] { save_as(); });
    connect(a.a_print, &QAction::triggered, this, [this] { print_image(); });
    connect(a.a_copy, &QAction::triggered, this, [this] { copy_image(); });
    connect(a.a_copy_file, &QAction::triggered, this, [this] { copy_file(); });
    connect(a.a_copy_path, &QAction::triggered, this, [this] { copy_path(); });
    connect(a.a_reveal, &QAction::triggered, this, [this] { reveal(); });
    connect(a.a_similar, &QAction::triggered, this, [this] { show_similar(); });
    connect(a.a_open_with, &QAction::triggered, this, [this] { open_with(); });
    connect(a.a_wallpaper, &QAction::triggered, this, [this] { set_wallpaper(); });
    connect(a.a_raw_full, &QAction::triggered, this, [this] { develop_raw_full(); });
    connect(a.a_page_prev, &QAction::triggered, this, [this] { player_->go_page(-1); });
    connect(a.a_page_next, &QAction::triggered, this, [this] { player_->go_page(+1); });
    connect(a.a_frame_prev, &QAction::triggered, this, [this] { player_->frame_step(-1); });
    connect(a.a_frame_next, &QAction::triggered, this, [this] { player_->frame_step(+1); });
    connect(a.a_bg_cycle, &QAction::triggered, this, [this] { cycle_background(); });
    connect(a.a_settings, &QAction::triggered, this, [this] { open_settings(); });
    connect(a.a_default, &QAction::triggered, this, [this] { make_default_viewer(); });
    connect(a.a_about, &QAction::triggered, this, [this] { show_about(); });
    // close() goes through closeEvent, which stops the timers and workers and saves geometry.
    connect(a.a_quit, &QAction::triggered, this, [this] { close(); });

    // Each sort lambda captures its key by value as k, so every action keeps its own key. nullopt
    // leaves the sort direction unchanged, while the direction toggle below passes nullopt as the
    // key.
    for (const auto& [key, action] : a.sort_actions)
        connect(action, &QAction::triggered, this,
                [this, k = key] { nav_->set_sort(k, std::nullopt); });
    connect(a.a_sort_desc, &QAction::toggled, this,
            [this](bool on) { nav_->set_sort(std::nullopt, on); });
    // Background actions store and apply their key through set_background, which also checks the
    // matching action.
    for (const auto& [key, action] : a.bg_actions)
        connect(action, &QAction::triggered, this, [this, k = key] { set_background(k); });
}

}  // namespace orvane::viewer
