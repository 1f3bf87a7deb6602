#include "decoders/codec/library_messages.h"

#include <cstdio>
#include <mutex>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "base/log.h"
#include "decoders/codec/vips.h"

namespace orvane::decoders {
namespace {

const app::Logger& log() {
    static const app::Logger logger(QStringLiteral("orvanephotos.decoders"));
    return logger;
}

app::LogLevel glib_level(GLogLevelFlags level) {
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return app::LogLevel::Warning;
    // glib keeps informational and debug messages quiet unless asked for; so does the log.
    if (level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) return app::LogLevel::Debug;
    return app::LogLevel::Info;
}

void glib_message(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    QString text = QString::fromUtf8(message ? message : "").trimmed();
    text.replace(QLatin1Char('\n'), QStringLiteral("; "));
    if (domain && *domain) text = QString::fromUtf8(domain) + QStringLiteral(": ") + text;
    log().log(glib_level(level), text);
}

QtMessageHandler previous_qt_handler = nullptr;

// Messages of Qt's image reading: its image-io categories, the format plugins' own categories,
// and the handlers' and codec libraries' uncategorised warnings.
bool from_image_reading(const QMessageLogContext& context, const QString& message) {
    const QByteArray category(context.category ? context.category : "");
    if (category.startsWith("qt.gui.imageio") || category.startsWith("qt.gui.icc") ||
        category.startsWith("kf.imageformats"))
        return true;
    static const char* const prefixes[] = {
        "libpng ",      "libtiff",      "QTiffHandler",          "QJpegHandler", "QPngHandler",
        "QImageReader", "Corrupt JPEG", "Premature end of JPEG", "QIcoHandler",  "QSvgHandler"};
    for (const char* prefix : prefixes)
        if (message.startsWith(QLatin1String(prefix))) return true;
    return false;
}

void qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg && from_image_reading(context, message)) {
        // A plugin's warning is a remark about one file, like libvips' own.
        const app::LogLevel level = type == QtDebugMsg ? app::LogLevel::Debug : app::LogLevel::Info;
        QString text = message.trimmed();
        text.replace(QLatin1Char('\n'), QStringLiteral("; "));
        log().log(level, text);
        return;
    }
    if (previous_qt_handler) {
        previous_qt_handler(type, context, message);
    } else {
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')),
                   stderr);
    }
}

}  // namespace

void route_library_messages() {
    static std::once_flag once;
    std::call_once(once, [] {
        const auto levels =
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        g_log_set_handler("VIPS", levels, glib_message, nullptr);
        // libvips sets its operations' properties through GObject, which reports a value out of
        // range (a width a file declares, say) under its own domain.
        g_log_set_handler("GLib-GObject", levels, glib_message, nullptr);
        previous_qt_handler = qInstallMessageHandler(qt_message);
    });
}

}  // namespace orvane::decoders
