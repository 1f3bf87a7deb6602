#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace orvane::platform {

// Hands work to the desktop of the running system. Nothing here shows anything: the callers turn
// the results into messages. Interface thread only. Every program is started without a shell, so
// each argument reaches it as one argument whatever characters it holds.

// Starts program with its arguments as a detached process, output discarded, not waited for (no
// console window on Windows). Logs "falha ao executar %s: %s" and returns false when it cannot
// start.
bool popen(const QString& program, const QStringList& arguments);

// Shows the file selected in a file-manager window (over D-Bus on Linux, else the folder with
// xdg-open).
void reveal_in_folder(const QString& path);
// Offers the system's choice of programs for the file (Windows) or opens it in the desktop's
// default application (Linux). True when the chooser or opener started.
bool open_with_dialog(const QString& path);
// Sets the desktop wallpaper to the image; true when the desktop's command succeeded as far as
// it can be told.
bool set_wallpaper(const QString& path);
// Shows the default-apps settings page (Windows) or makes the viewer the default for its image
// types with xdg-mime (Linux).
bool open_default_apps_settings();
// Dark caption for a shown top-level window on Windows; nothing elsewhere.
void dark_title_bar(QWidget* window);

// Helpers shared by the two systems' sources.
// The executable of that name in a directory of PATH, or an empty text.
QString find_program(const QString& name);
// file:// URI of an absolute path, percent-encoded.
QString file_uri(const QString& path);
// Runs program to its end (at most timeout_ms) and returns its standard output, or nothing when
// it could not be started or did not finish.
std::optional<QByteArray> run_and_wait(const QString& program, const QStringList& arguments,
                                       int timeout_ms = 30000);

}  // namespace orvane::platform
