// The Windows desktop: the shell, the system settings and the desktop window manager.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <string>

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <dwmapi.h>
#include <shellapi.h>

#include "platform/desktop.h"

namespace orvane::platform {

namespace {

QString absolute(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

bool shell_open(const wchar_t* target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace

void reveal_in_folder(const QString& path) {
    // explorer parses its own command line: the switch and the quoted path form one text.
    QProcess process;
    process.setProgram(QStringLiteral("explorer"));
    process.setNativeArguments(QStringLiteral("/select,\"") + absolute(path) + QLatin1Char('"'));
    process.startDetached();
}

bool open_with_dialog(const QString& path) {
    return popen(QStringLiteral("rundll32.exe"),
                 {QStringLiteral("shell32.dll,OpenAs_RunDLL"), absolute(path)});
}

bool set_wallpaper(const QString& path) {
    std::wstring wide = absolute(path).toStdWString();
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, wide.data(),
                                 SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE) != 0;
}

bool open_default_apps_settings() {
    return shell_open(L"ms-settings:defaultapps?registeredAppUser=Orvane%20Photos") ||
           shell_open(L"ms-settings:defaultapps");
}

void dark_title_bar(QWidget* window) {
    if (!window) return;
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    if (!hwnd) return;
    const BOOL dark = TRUE;
    if (DwmSetWindowAttribute(hwnd, 20, &dark, sizeof(dark)) != S_OK)
        DwmSetWindowAttribute(hwnd, 19, &dark, sizeof(dark));
    const COLORREF caption = 0x001F1107;  // the window background #07111f as 0x00BBGGRR
    DwmSetWindowAttribute(hwnd, 35, &caption, sizeof(caption));
}

}  // namespace orvane::platform
