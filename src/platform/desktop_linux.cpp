// The Linux desktop: freedesktop tools and the desktop environments' own commands on PATH, tried
// in a fixed order.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/desktop.h"
#include "platform/linux_mimes.h"

namespace orvane::platform {

namespace {

// The path is resolved against the working directory and its "." and ".." parts are removed, so
// the desktop tools get an absolute path.
QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Lists every xfce4-desktop property, split on whitespace, then sets each one ending in last-image
// to the path. Returns false when the listing or any setting fails, and true when no property
// matches.
bool set_xfce_wallpaper(const QString& xfconf, const QString& path) {
    const std::optional<QByteArray> listed = run_and_wait(
        xfconf, {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")});
    if (!listed) return false;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList properties = QString::fromUtf8(*listed).split(blanks, Qt::SkipEmptyParts);
    for (const QString& property : properties) {
        if (!property.endsWith(QLatin1String("last-image"))) continue;
        if (!run_and_wait(xfconf, {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                   QStringLiteral("-p"), property, QStringLiteral("-s"), path}))
            return false;
    }
    return true;
}

bool set_gsettings_wallpaper(const QString& gsettings, const QString& desktop, const QString& path,
                             const QString& uri) {
    const QString set = QStringLiteral("set");
    // MATE, unless the name also holds cinnamon, uses its own schema and takes a plain path rather
    // than a URI. The result tells only whether gsettings started.
    if (desktop.contains(QLatin1String("mate")) && !desktop.contains(QLatin1String("cinnamon")))
        return popen(gsettings, {set, QStringLiteral("org.mate.background"),
                                 QStringLiteral("picture-filename"), path});
    const QString schema = desktop.contains(QLatin1String("cinnamon"))
                               ? QStringLiteral("org.cinnamon.desktop.background")
                               : QStringLiteral("org.gnome.desktop.background");
    // The result of the picture-uri-dark call below is ignored, so only this call decides the
    // return value.
    const bool started = popen(gsettings, {set, schema, QStringLiteral("picture-uri"), uri});
    // Newer GNOME versions read this key in dark mode; older ones lack it.
    popen(gsettings, {set, schema, QStringLiteral("picture-uri-dark"), uri});
    return started;
}

}  // namespace

void reveal_in_folder(const QString& path) {
    const QString file = absolute(path);
    const QString dbus = find_program(QStringLiteral("dbus-send"));
    // Asks the file manager over D-Bus to show the item, passing its file URI and an empty startup
    // id. popen only reports whether dbus-send started, so the fallback runs only when it could
    // not be started.
    if (!dbus.isEmpty() &&
        popen(
            dbus,
            {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
             QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
             QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
             QStringLiteral("array:string:") + file_uri(file), QStringLiteral("string:")}))
        return;
    const QString opener = find_program(QStringLiteral("xdg-open"));
    // The fallback opens the containing folder. When xdg-open is not found on PATH, the bare name
    // is handed to the process start, which logs the failure.
    popen(opener.isEmpty() ? QStringLiteral("xdg-open") : opener, {QFileInfo(file).absolutePath()});
}

bool open_with_dialog(const QString& path) {
    const QString opener = find_program(QStringLiteral("xdg-open"));
    return popen(opener.isEmpty() ? QStringLiteral("xdg-open") : opener, {path});
}

// Tries the KDE tool, then XFCE, then gsettings, then feh. A branch is taken only when its program
// is found, otherwise the next one is tried. The desktop name is lower-cased so that "KDE" and
// "XFCE" match.
bool set_wallpaper(const QString& path) {
    const QString file = absolute(path);
    const QString uri = file_uri(file);
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    if (desktop.contains(QLatin1String("kde"))) {
        const QString plasma = find_program(QStringLiteral("plasma-apply-wallpaperimage"));
        if (!plasma.isEmpty()) return popen(plasma, {file});
    }
    if (desktop.contains(QLatin1String("xfce"))) {
        const QString xfconf = find_program(QStringLiteral("xfconf-query"));
        if (!xfconf.isEmpty()) return set_xfce_wallpaper(xfconf, file);
    }
    const QString gsettings = find_program(QStringLiteral("gsettings"));
    if (!gsettings.isEmpty()) return set_gsettings_wallpaper(gsettings, desktop, file, uri);
    const QString feh = find_program(QStringLiteral("feh"));
    if (!feh.isEmpty()) return popen(feh, {QStringLiteral("--bg-fill"), file});
    return false;
}

bool open_default_apps_settings() {
    const QString xdg_mime = find_program(QStringLiteral("xdg-mime"));
    if (xdg_mime.isEmpty()) return false;
    // One xdg-mime call sets the desktop file as default for every listed type. Success only means
    // it finished within the timeout; the exit code is not checked.
    QStringList arguments{QStringLiteral("default"), QString::fromLatin1(DESKTOP_FILE)};
    for (const char* mime : LINUX_MIMES) arguments.append(QString::fromLatin1(mime));
    return run_and_wait(xdg_mime, arguments).has_value();
}

void dark_title_bar(QWidget* window) {
    // Title bars are left to the window manager on Linux.
    Q_UNUSED(window);
}

}  // namespace orvane::platform
