#include "decoders/codec/codec_errors.h"

#include <QFileInfo>
#include <QStringList>

namespace orvane::decoders {
namespace {

// The flag a cancellable stage checks, held for as long as the stage's image lives.
void release_flag(VipsImage*, gpointer flag) {
    delete static_cast<CancelFlag*>(flag);
}

// Passes its input's pixels through, and fails each piece asked for once the decode is given up.
// The failure happens on the worker that computes the piece, which then stops by itself.
int pass_unless_cancelled(VipsRegion* out, void* seq, void*, void* flag, gboolean*) {
    auto* in = static_cast<VipsRegion*>(seq);
    if ((*static_cast<CancelFlag*>(flag))->load()) {
        vips_error("decode", "%s", "decodificação abandonada");
        return -1;
    }
    if (vips_region_prepare(in, &out->valid)) return -1;
    return vips_region_region(out, in, &out->valid, out->valid.left, out->valid.top);
}

// True when the line names a file by path and that file is not the one being decoded.
bool names_another_file(const QString& line, const QString& own_name) {
    const bool has_path = line.contains(QLatin1Char('/')) || line.contains(QLatin1Char('\\'));
    if (!has_path) return false;
    return own_name.isEmpty() || !line.contains(own_name);
}

}  // namespace

vips::VImage stop_when_cancelled(const vips::VImage& image) {
    const CancelFlag& decoding_cancel = DecodingScope::current_cancel();
    if (!decoding_cancel) return image;
    VipsImage* in = image.get_image();
    VipsImage* out = vips_image_new();
    vips::VImage result(out, vips::STEAL);
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_ANY, in, nullptr)) throw vips::VError();
    g_object_ref(in);
    vips_object_local(out, in);
    auto* flag = new CancelFlag(decoding_cancel);
    g_signal_connect(out, "close", G_CALLBACK(release_flag), flag);
    if (vips_image_generate(out, vips_start_one, pass_unless_cancelled, vips_stop_one, in, flag))
        throw vips::VError();
    return result;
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
