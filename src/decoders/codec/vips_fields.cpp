/*
 * Wraps libvips metadata reads so that a field the image lacks, or a typed getter that raises
 * VError, gives a fallback value or empty bytes instead of an exception.
 */
#include "decoders/codec/vips_fields.h"

namespace orvane::decoders {

bool has_field(const vips::VImage& image, const char* name) {
    // get_typeof answers 0 for a name the image does not carry, which every reader below checks
    // before its typed getter.
    return image.get_typeof(name) != 0;
}

int int_field(const vips::VImage& image, const char* name, int fallback) {
    if (!has_field(image, name)) return fallback;
    try {
        return image.get_int(name);
    } catch (const vips::VError&) {
        return fallback;
    }
}

QByteArray blob_field(const vips::VImage& image, const char* name) {
    if (!has_field(image, name)) return {};
    try {
        size_t length = 0;
        const void* data = image.get_blob(name, &length);
        // The QByteArray constructor copies the bytes, so the result does not depend on the
        // image's own blob buffer.
        return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
    } catch (const vips::VError&) {
        return {};
    }
}

}  // namespace orvane::decoders
