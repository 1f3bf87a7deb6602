#include "decoders/codec/codec_errors.h"

#include <QFileInfo>
#include <QStringList>

namespace orvane::decoders {
namespace {

void on_eval(VipsImage* image, VipsProgress*, gpointer flag) {
    if (static_cast<const std::atomic<bool>*>(flag)->load()) vips_image_set_kill(image, TRUE);
}

// True when the line names a file by path and that file is not the one being decoded.
bool names_another_file(const QString& line, const QString& own_name) {
    const bool has_path = line.contains(QLatin1Char('/')) || line.contains(QLatin1Char('\\'));
    if (!has_path) return false;
    return own_name.isEmpty() || !line.contains(own_name);
}

}  // namespace

void stop_when_cancelled(VipsImage* image) {
    const CancelFlag& decoding_cancel = DecodingScope::current_cancel();
    if (!decoding_cancel || !image) return;
    vips_image_set_progress(image, TRUE);
    g_signal_connect(image, "eval", G_CALLBACK(on_eval),
                     const_cast<std::atomic<bool>*>(decoding_cancel.get()));
    if (decoding_cancel->load()) vips_image_set_kill(image, TRUE);
}

QString one_line(const QString& text) {
    QStringList parts;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !parts.contains(trimmed)) parts << trimmed;
    }
    return parts.join(QStringLiteral("; "));
}

QString codec_error_text(const vips::VError& error) {
    const QString& decoding_path = DecodingScope::current_path();
    const QString own_name =
        decoding_path.isEmpty() ? QString() : QFileInfo(decoding_path).fileName();
    QStringList kept;
    for (const QString& line :
         QString::fromUtf8(error.what()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || names_another_file(trimmed, own_name)) continue;
        if (!kept.contains(trimmed)) kept << trimmed;
    }
    vips_error_clear();
    return kept.join(QStringLiteral("; "));
}

}  // namespace orvane::decoders
