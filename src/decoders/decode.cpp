/*
 * Decodes one file by trying a chain of loaders chosen by extension, until one yields a non-null
 * first frame; the decoding libraries are set up once per process first. Each loader gets a fresh
 * record. Every exception is caught and noted as "name: text". When all loaders fail, the result
 * carries the first user-facing text, or a generic message, and the failures are logged on one
 * line.
 */
#include "decoders/decode.h"

#include <chrono>
#include <mutex>
#include <new>
#include <vector>

#include <QFile>
#include <QImageReader>
#include <QStringList>

#include "base/log.h"
#include "base/regular_file.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/codec_image.h"
#include "decoders/codec/library_messages.h"
#include "decoders/codec_set/codec_set.h"
#include "decoders/decode_budget.h"
#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "decoders/metadata/exif_reader.h"
#include "decoders/psd/psd_composite_reader.h"

namespace orvane::decoders {
namespace {

struct ChainEntry {
    const char* name;
    Loader loader;
};

const app::Logger& log() {
    static const app::Logger logger(QStringLiteral("orvanephotos.decoders"));
    return logger;
}

// Codec loader entries are noted under one generic name.
constexpr const char* CODEC = "load_codec";

const ChainEntry RASTER{"load_raster", load_raster};
const ChainEntry GENERIC{"load_generic_codec", load_generic_codec};
const ChainEntry QT{"load_qt", load_qt};

// The order of each list is the order of attempts; a .psd goes to the raster loader first and then
// to the composite reader. chain_for later appends the shared fallbacks, even for groups with a
// single entry such as PDF.
std::vector<ChainEntry> group_loaders(const QString& ext) {
    if (SVG_EXTS.contains(ext)) return {{"load_svg", load_svg}, QT};
    if (RAW_EXTS.contains(ext)) return {{"load_raw", load_raw}, RASTER};
    if (PDF_EXTS.contains(ext)) return {{"load_pdf", load_pdf}};
    if (EXR_EXTS.contains(ext)) return {{CODEC, load_exr_codec}};
    if (RGBE_EXTS.contains(ext)) return {{CODEC, load_rgbe_codec}, RASTER};
    if (JXR_EXTS.contains(ext)) return {{CODEC, load_jxr_codec}};
    if (JLS_EXTS.contains(ext)) return {{CODEC, load_jls_codec}};
    if (ZIPPED_EXTS.contains(ext)) return {{"load_zipped", load_zipped}};
    if (PSB_EXTS.contains(ext)) return {{"load_psd_composite", load_psd_composite}};
    if (ext == QLatin1String("psd")) return {RASTER, {"load_psd_composite", load_psd_composite}};
    if (ext == QLatin1String("jxl")) return {RASTER, {CODEC, load_jxl_codec}};
    if (ext == QLatin1String("avif") || ext == QLatin1String("avifs"))
        return {RASTER, {CODEC, load_avif_codec}};
    if (ext == QLatin1String("dds")) return {RASTER, {CODEC, load_dds_codec}};
    return {RASTER};
}

std::vector<ChainEntry> chain_for(const QString& path, const QString& ext) {
    std::vector<ChainEntry> chain = group_loaders(ext);
    // A Photoshop document under another extension (.pdd, or none) goes to the composite reader.
    const bool composite_present = PSB_EXTS.contains(ext) || ext == QLatin1String("psd");
    if (!composite_present && is_photoshop_file(path))
        chain.insert(chain.begin(), {"load_psd_composite", load_psd_composite});
    // Fallbacks are matched by loader function, not name, so none is repeated. A .dds runs raster,
    // dds codec, generic codec, Qt; an .svg runs svg, Qt, raster, generic codec.
    for (const ChainEntry& fallback : {RASTER, GENERIC, QT}) {
        bool present = false;
        for (const ChainEntry& entry : chain) present = present || entry.loader == fallback.loader;
        if (!present) chain.push_back(fallback);
    }
    return chain;
}

// The current exception's text as one line; user_text receives a text meant for the user.
QString failure_text(QString& user_text) {
    // The bare throw rethrows the exception being handled, so this must only be called from inside
    // a catch block.
    try {
        throw;
    } catch (const LoadError& error) {
        // The first user text kept wins; a later loader's text never replaces it.
        if (!error.user_text().isEmpty() && user_text.isEmpty()) user_text = error.user_text();
        return one_line(error.text());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("memória insuficiente");
    } catch (const vips::VError& error) {
        return codec_error_text(error);
    } catch (const std::exception& error) {
        return one_line(QString::fromUtf8(error.what()));
    } catch (...) {
        return QStringLiteral("falha desconhecida");
    }
}

}  // namespace

void initialize_decoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        route_library_messages();
        // Qt's readers get the budget every other reader has (in megabytes).
        QImageReader::setAllocationLimit(int(DECODE_BUDGET_BYTES >> 20));
        // A codec library that fails to start is only logged, and start-up goes on to the other
        // libraries.
        try {
            initialize_codec_library();
        } catch (const LoadError& error) {
            log().warning(error.text());
        }
        initialize_exiv2();
        // Missing vips operations and a missing codec set are only warnings; initialization still
        // completes.
        if (!vips_type_find("VipsOperation", "heifload"))
            log().warning(QStringLiteral("HEIF/HEIC indisponível"));
        if (!vips_type_find("VipsOperation", "jxlload"))
            log().warning(QStringLiteral("JPEG XL indisponível"));
        if (!codec_set_available())
            log().warning(QStringLiteral("conjunto de codecs indisponível"));
    });
}

namespace {

// The record of a file no loader could read, its loaders' failures on one INFO line.
Decoded failed_record(const QString& path, const QString& user_text, const QStringList& failures) {
    Decoded failed;
    failed.path = path;
    failed.error = user_text.isEmpty()
                       ? QStringLiteral("Formato não reconhecido ou arquivo danificado.")
                       : user_text;
    log().info(
        QStringLiteral("falha ao abrir %1: %2").arg(path, failures.join(QStringLiteral(" | "))));
    return failed;
}

}  // namespace

Decoded decode(const QString& path, const DecodeOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    const DecodingScope scope(path, options.cancel);
    QStringList failures;
    QString user_text;
    // Only a regular file is ever opened: a pipe or a device would hold the worker forever. Such
    // an entry fails like any unreadable file; the log names the reason.
    if (!app::is_regular_file(path))
        return failed_record(path, {}, {QStringLiteral("não é um arquivo comum")});
    try {
        initialize_decoders();
        for (const ChainEntry& entry : chain_for(path, ext_of(path))) {
            // Cancellation is checked only between loaders, so a loader that has started runs
            // until it returns or throws.
            if (decoding_cancelled()) {
                failures << QStringLiteral("abandonada");
                break;
            }
            // A fresh record per loader keeps frames or fields left by a failed loader from
            // reaching the next one.
            Decoded record;
            record.path = path;
            try {
                entry.loader(record, options);
            } catch (...) {
                failures << QString::fromLatin1(entry.name) + QStringLiteral(": ") +
                                failure_text(user_text);
                continue;
            }
            // A loader that returns without throwing but has no frame, or a null first frame, is
            // passed over without adding to failures.
            if (!record.frames.isEmpty() && !record.frames.first().isNull()) {
                // Clearing error makes ok() hold for the result even if the loader left text in
                // it.
                record.error.clear();
                record.load_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
                return record;
            }
        }
    } catch (...) {
        // Failures outside a single loader, such as in initialize_decoders or while building the
        // chain, are noted without a loader name.
        failures << failure_text(user_text);
    }
    return failed_record(path, user_text, failures);
}

}  // namespace orvane::decoders
