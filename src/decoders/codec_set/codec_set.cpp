/*
 * Checks once per process that the external decoding libraries answer at run time. Also reads
 * whole files into memory under a size limit, reporting failures as LoadError.
 */
#include "decoders/codec_set/codec_set.h"

#include <mutex>

#include <avif/avif.h>
#include <charls/charls.h>
#include <jxl/decode.h>
#include <openjpeg.h>
#include <zlib.h>
#include <QFile>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// Each library of the set must answer at run time with a version we were built for.
bool probe_libraries() {
    // Each check fails the probe on its own. CharLS must report major version 2 or later, and
    // zlib's run-time version must start with the same character as the headers it was built with.
    // The JPEG XL decoder must report at least 7000.
    std::int32_t major = 0, minor = 0, patch = 0;
    charls_get_version_number(&major, &minor, &patch);
    if (major < 2) return false;
    if (zlibVersion() == nullptr || zlibVersion()[0] != ZLIB_VERSION[0]) return false;
    if (JxlDecoderVersion() < 7000) return false;
    if (avifVersion() == nullptr) return false;
    if (opj_version() == nullptr) return false;
    return true;
}

}  // namespace

bool codec_set_available() {
    static std::once_flag once;
    static bool available = false;
    // std::call_once runs the probe a single time, and callers that arrive during it wait, so
    // every caller sees the finished result.
    std::call_once(once, [] { available = probe_libraries(); });
    return available;
}

void require_codec_set() {
    if (!codec_set_available()) throw LoadError(CODEC_SET_NAME + QStringLiteral(" indisponível"));
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw LoadError(file.errorString());
    // The size is checked before readAll, so an oversize file is never loaded.
    if (file.size() > MAX_FILE_BYTES) throw LoadError(QStringLiteral("arquivo grande demais"));
    QByteArray bytes = file.readAll();
    // The device's error state is checked after readAll, because a failed read can still return
    // bytes.
    if (file.error() != QFileDevice::NoError) throw LoadError(file.errorString());
    return bytes;
}

}  // namespace orvane::decoders
