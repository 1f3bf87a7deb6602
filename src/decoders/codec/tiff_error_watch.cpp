/*
 * Routes libtiff error reports to the innermost TiffErrorWatch on the calling thread. install
 * chains tiff_error_hook in front of the earlier process-wide handler once. Each watch makes
 * itself current on construction and restores the one before it on destruction, so watches on one
 * thread must end in reverse order. The hook formats each message into the current watch's list.
 */
#include "decoders/codec/tiff_error_watch.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <tiffio.h>

namespace orvane::decoders {

void note_tiff_error(TiffErrorWatch* watch, const QString& report) {
    watch->reports_.append(report);
}

namespace {

// thread_local keeps each thread's reports with its own watch; previous_hook is shared and set
// once in install.
thread_local TiffErrorWatch* current_watch = nullptr;
TIFFErrorHandlerExt previous_hook = nullptr;

void tiff_error_hook(thandle_t handle, const char* module, const char* format, va_list args) {
    if (current_watch) {
        va_list copy;
        // The list is copied because vsnprintf consumes it, while the original still goes to
        // previous_hook.
        va_copy(copy, args);
        // Messages longer than 511 characters are cut off by vsnprintf.
        char text[512];
        std::vsnprintf(text, sizeof text, format, copy);
        va_end(copy);
        const QString message = QString::fromUtf8(text).simplified();
        note_tiff_error(
            current_watch,
            module ? QString::fromUtf8(module) + QStringLiteral(": ") + message : message);
    }
    // The earlier handler is called whether or not a watch is active.
    if (previous_hook) previous_hook(handle, module, format, args);
}

}  // namespace

void TiffErrorWatch::install() {
    static std::once_flag once;
    std::call_once(once, [] { previous_hook = TIFFSetErrorHandlerExt(tiff_error_hook); });
}

TiffErrorWatch::TiffErrorWatch() : previous_(current_watch) {
    current_watch = this;
}

TiffErrorWatch::~TiffErrorWatch() {
    current_watch = previous_;
}

QString TiffErrorWatch::lost_pixels() const {
    for (const QString& report : reports_)
        if (!report.contains(QLatin1String("Too much data"))) return report;
    return {};
}

}  // namespace orvane::decoders
