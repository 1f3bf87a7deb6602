#pragma once

#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QActionGroup;
class QWidget;

namespace orvane::viewer {

// The window's 45 actions, the sort and background groups, and the descending-order action.
// Every action is owned by the window and added to it, so its shortcuts work whether or not it
// sits in a visible menu or bar (also in full screen). The window connects them to what they do.
class ViewerActions : public QObject {
    Q_OBJECT

  public:
    explicit ViewerActions(QWidget& window);

    QAction *a_library, *a_check_updates, *a_open, *a_open_folder, *a_prev, *a_next, *a_first,
        *a_last, *a_space, *a_zoom_in, *a_zoom_out, *a_fit, *a_fill, *a_actual, *a_rot_l, *a_rot_r,
        *a_flip_h, *a_flip_v, *a_full, *a_maximize, *a_escape, *a_slide, *a_info, *a_thumbs,
        *a_delete, *a_rename, *a_save, *a_save_as, *a_print, *a_copy, *a_copy_file, *a_copy_path,
        *a_reveal, *a_similar, *a_open_with, *a_wallpaper, *a_raw_full, *a_page_prev, *a_page_next,
        *a_frame_prev, *a_frame_next, *a_bg_cycle, *a_settings, *a_default, *a_about, *a_quit;

    // Sort order: key -> action, in menu order ("nome", "data", "tamanho", "tipo").
    std::vector<std::pair<QString, QAction*>> sort_actions;
    QAction* a_sort_desc = nullptr;
    // Backgrounds: key -> action, in menu order ("escuro", "preto", "cinza", "branco", "xadrez").
    std::vector<std::pair<QString, QAction*>> bg_actions;

    // Every action of the table, in table order.
    const std::vector<QAction*>& all() const { return all_; }

    QAction* sort_action(const QString& key) const;
    QAction* bg_action(const QString& key) const;

  private:
    // One action: themed icon when named, shortcuts in the window context, checkable on request.
    QAction* act(const QString& text, const QStringList& shortcuts, const QString& icon_name = {},
                 bool checkable = false);

    QWidget& window_;
    std::vector<QAction*> all_;
    QActionGroup* sort_group_ = nullptr;
    QActionGroup* bg_group_ = nullptr;
};

}  // namespace orvane::viewer
