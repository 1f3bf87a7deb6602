/*
 * Gives the process a single CodecModule. codec_module returns one set by provide_codec_module if
 * there is one. Otherwise it returns the one loaded_module opens through open_codec_module and
 * initialises exactly once. When the load fails, the failure is logged and MissingCodecs answers
 * instead: its decodes and tag writes return records carrying the reason, its queries return empty
 * values, and its file writes throw. preload_codec_module runs the same one-time load on a pool
 * thread, so a later caller finds it done. The host handed to the module routes its log records
 * into the program's loggers.
 */
#include "decoders/codec_module.h"

#include <atomic>
#include <stdexcept>
#include <utility>

#include <QFile>
#include <QThreadPool>

#include "base/resource.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvane::decoders {
namespace {

// Written with release and read with acquire, so a thread that sees the pointer also sees the
// module it points to.
std::atomic<const CodecModule*> provided{nullptr};

const app::Logger& log() {
    // A function-local static, built on the first call; C++ makes that construction safe when
    // several threads call at once.
    static const app::Logger logger(QStringLiteral("orvanephotos.decoders"));
    return logger;
}

void forward_record(app::LogLevel level, const QString& logger, const QString& message) {
    // A Logger named after the module's logger is built for each record, so module records keep
    // their own category.
    app::Logger(logger).log(level, message);
}

// Answers for a module that could not be loaded: every call fails with the same reason.
class MissingCodecs final : public CodecModule {
  public:
    explicit MissingCodecs(QString reason) : reason_(std::move(reason)) {}
    void initialize() const override {}
    // Reports failure the way decode does on a real module: a record with the path and the reason,
    // never an exception.
    Decoded decode(const QString& path, const DecodeOptions&) const override {
        Decoded failed;
        failed.path = path;
        failed.error = reason_;
        return failed;
    }
    QImage thumbnail(const QString&, int) const override { return {}; }
    QImage comparison_picture(const QString&, int) const override { return {}; }
    ExifFacts exif_facts(const QString&, const QString&) const override { return {}; }
    // Each file write throws the reason, matching how these calls report failure on a loaded
    // module.
    void write_image(const QImage&, const QString&, const QString&) const override {
        throw std::runtime_error(reason_.toStdString());
    }
    bool save_turned(const QString&, int, bool, bool, bool) const override {
        throw std::runtime_error(reason_.toStdString());
    }
    bool save_cropped(const QString&, const QRect&, int, bool, bool, bool) const override {
        throw std::runtime_error(reason_.toStdString());
    }
    void save_resized(const QString&, QSize, int, bool, bool) const override {
        throw std::runtime_error(reason_.toStdString());
    }
    void write_resized(const QImage&, QSize, const QString&, const QString&) const override {
        throw std::runtime_error(reason_.toStdString());
    }
    TagWriteResult write_tags(const QString&, const TagEdit&) const override {
        TagWriteResult failed;
        failed.error = reason_;
        return failed;
    }
    StoredTags stored_tags(const QString&) const override { return {}; }

  private:
    QString reason_;
};

}  // namespace

// The module stays loaded for the life of the process: the images, records and page loaders it
// hands out run its code.
const CodecModule* open_codec_module(const QString& path, QString& error) {
    CodecModuleEntry entry = nullptr;
#ifdef _WIN32
    // LOAD_WITH_ALTERED_SEARCH_PATH makes Windows look for the module's own dependencies starting
    // in the module's folder.
    HMODULE handle = LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!handle) {
        error = QStringLiteral("código %1").arg(GetLastError());
        return nullptr;
    }
    entry = reinterpret_cast<CodecModuleEntry>(GetProcAddress(handle, CODEC_MODULE_ENTRY));
    // Only a library without the entry point is freed. A handle that worked is never released, so
    // the module stays mapped.
    if (!entry) FreeLibrary(handle);
#else
    // An absolute path: the library search path is never consulted.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    // With RTLD_NOW an unresolved symbol already makes dlopen fail, and dlerror gives the reason
    // here.
    if (!handle) {
        error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    entry = reinterpret_cast<CodecModuleEntry>(dlsym(handle, CODEC_MODULE_ENTRY));
    if (!entry) dlclose(handle);
#endif
    if (!entry) {
        error = QStringLiteral("%1 sem o ponto de entrada").arg(path);
        return nullptr;
    }
    // Static, so the host the module keeps a pointer to stays valid for the whole process.
    static const CodecHost host{&forward_record};
    // The entry may return null even when the library loaded, which is reported as a module that
    // supplied no decoders.
    const CodecModule* module = entry(&host);
    if (!module) error = QStringLiteral("%1 não forneceu os decodificadores").arg(path);
    return module;
}

namespace {

const CodecModule& loaded_module() {
    // One load for the process; a caller arriving during it waits for the same result.
    static const CodecModule* const module = []() -> const CodecModule* {
        const QString path = app::helper_program(QStringLiteral(ORVANE_CODEC_MODULE_NAME),
                                                 QStringLiteral(ORVANE_CODEC_MODULE_BUILD_PATH));
        QString error;
        const CodecModule* opened = open_codec_module(path, error);
        if (!opened) {
            log().error(QStringLiteral("os decodificadores não puderam ser carregados (%1): %2")
                            .arg(path, error));
            // Static, so the address returned from the once-only initialiser stays valid; its
            // reason is the user-facing text, while the log gets the path and loader error.
            static const MissingCodecs missing(
                QStringLiteral("Os decodificadores não puderam ser carregados."));
            return &missing;
        }
        // Only a module that really loaded is initialised; MissingCodecs needs no set-up.
        opened->initialize();
        return opened;
    }();
    return *module;
}

}  // namespace

const CodecModule& codec_module() {
    // A provided module wins, and in that case loaded_module is never run and nothing is loaded.
    if (const CodecModule* module = provided.load(std::memory_order_acquire)) return *module;
    return loaded_module();
}

void preload_codec_module() {
    if (provided.load(std::memory_order_acquire)) return;
    // The result is discarded. The call only fills loaded_module's static, and any caller arriving
    // meanwhile waits for that same initialisation.
    QThreadPool::globalInstance()->start([] { (void)loaded_module(); });
}

void provide_codec_module(const CodecModule* module) {
    provided.store(module, std::memory_order_release);
}

}  // namespace orvane::decoders
