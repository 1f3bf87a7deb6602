/*
 * Fetches a checked installer over HTTPS and only keeps it once it has proven intact. ChunkReader
 * owns its own network manager and event loop. It hands out the body in bounded chunks and follows
 * redirects one hop at a time. A timer wakes the loop so that a cancel flag set from another
 * thread is noticed within CANCEL_POLL_MS. download_update streams each chunk into an exclusive
 * temporary file while counting and hashing. It forces the file to disk, checks length, digest and
 * "MZ" header, and only then renames it to ".exe". Every failure throws, and the temporary file's
 * auto-removal deletes the partial file.
 */
#include "updater/update_download.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

#include "updater/official_redirect.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvane::updater {

namespace {

// How often a download waiting on the network looks at the cancellation flag.
constexpr int CANCEL_POLL_MS = 50;
// 100 ms in nanoseconds, the least gap between two progress calls.
constexpr qint64 PROGRESS_INTERVAL_NS = 100'000'000;

UpdateError cancelled() {
    return UpdateError(QStringLiteral("Atualização cancelada."));
}

// Equal texts of equal length, in a time that does not depend on where they differ.
bool constant_time_equal(const QByteArray& a, const QByteArray& b) {
    // A length mismatch returns at once; only the contents are compared in constant time.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // ORs every byte difference together with no early exit, so the loop always runs the full
    // length.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Without this, the following rename could reach the disk before the data does, leaving an ".exe"
// name over incomplete contents after a crash.
void force_to_disk(QFile& file) {
    if (!file.flush()) throw UpdateError(file.errorString());
#ifdef _WIN32
    const int failed = _commit(file.handle());
#else
    const int failed = ::fsync(file.handle());
#endif
    // errno still holds the failed call's code, as nothing runs between that call and this line.
    if (failed != 0) throw UpdateError(QString::fromLocal8Bit(std::strerror(errno)));
}

// The body of the installer's GET, read chunk by chunk from a local event loop that also wakes up
// to look at the cancellation flag. Redirections are followed here, one request per hop, each
// judged by the channel's rules; their own bodies are dropped.
class ChunkReader {
  public:
    // The timer ends each loop_.exec() after at most CANCEL_POLL_MS, even when the network is
    // silent, so next() can check the flag. The first request goes out while the object is
    // constructed.
    ChunkReader(const Update& update, const HttpsClient& client, const std::atomic<bool>& cancel)
        : cancel_(cancel), client_(client), redirect_(client.channel) {
        QObject::connect(&poll_, &QTimer::timeout, &loop_, &QEventLoop::quit);
        poll_.start(CANCEL_POLL_MS);
        get(QUrl(update.url, QUrl::StrictMode));
    }

    // Aborts a transfer still running before the manager and loop are destroyed.
    ~ChunkReader() { drop_reply(); }

    // The next chunk of at most DOWNLOAD_CHUNK bytes, or nothing at the end of the body.
    std::optional<QByteArray> next() {
        for (;;) {
            if (cancel_.load()) throw cancelled();
            // Errors are checked before buffered data, so a transfer that failed throws even if
            // some bytes are still unread.
            if (reply_->error() != QNetworkReply::NoError) throw UpdateError(reply_->errorString());
            if (OfficialRedirect::is_redirection(*reply_)) {
                // A redirect's own body is read and thrown away, so it is never written to the
                // installer file.
                reply_->readAll();
                if (reply_->isFinished()) {
                    get(redirect_.next_hop(*reply_));
                    continue;
                }
            } else {
                // Data is handed out as soon as any is buffered; the end is reported only once the
                // reply is finished and drained.
                if (reply_->bytesAvailable() > 0) return reply_->read(DOWNLOAD_CHUNK);
                if (reply_->isFinished()) return std::nullopt;
            }
            // Blocks until readyRead, finished or the poll timer quits the loop, then runs all the
            // checks again.
            loop_.exec();
        }
    }

  private:
    void get(const QUrl& url) {
        drop_reply();
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("OrvanePhotos-Updater"));
        // Asks for an uncompressed body, so the bytes counted and hashed are the installer's own
        // bytes.
        request.setRawHeader("Accept-Encoding", "identity");
        request.setSslConfiguration(client_.ssl);
        // The transfer is aborted when no bytes move for timeout_ms; next() then throws with the
        // reply's error.
        request.setTransferTimeout(client_.timeout_ms);
        OfficialRedirect::prepare(request);
        reply_.reset(manager_.get(request));
        // Caps Qt's internal buffer at one chunk, so a fast server cannot pile up more than that
        // in memory.
        reply_->setReadBufferSize(DOWNLOAD_CHUNK);
        QObject::connect(reply_.get(), &QNetworkReply::readyRead, &loop_, &QEventLoop::quit);
        QObject::connect(reply_.get(), &QNetworkReply::finished, &loop_, &QEventLoop::quit);
    }

    void drop_reply() {
        if (!reply_) return;
        // Disconnects before aborting, because abort emits finished, and that signal must not end
        // a wait that belongs to the next reply.
        QObject::disconnect(reply_.get(), nullptr, &loop_, nullptr);
        if (!reply_->isFinished()) reply_->abort();
        reply_.reset();
    }

    const std::atomic<bool>& cancel_;
    const HttpsClient& client_;
    OfficialRedirect redirect_;
    // Declared before reply_, so members are destroyed in reverse order and the reply goes before
    // the manager that made it.
    QNetworkAccessManager manager_;
    QEventLoop loop_;
    QTimer poll_;
    std::unique_ptr<QNetworkReply> reply_;
};

}  // namespace

QString download_update(const Update& update, const QString& folder,
                        const std::atomic<bool>& cancel, const DownloadProgress& progress,
                        const HttpsClient& client) {
    // The address is checked against the client's own channel before any folder or file is
    // created.
    if (!trusted_url(update.url, client.channel))
        throw UpdateError(QStringLiteral("Endereço de atualização inválido."));
    // The version becomes part of a file name: only digits and dots may get there.
    version_tuple(update.version);
    if (!QDir().mkpath(folder))
        throw UpdateError(QStringLiteral("Não foi possível criar a pasta ") + folder);

    // Exclusive and removed on every way out but the final rename.
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral("OrvanePhotos-") + update.version +
                                              QStringLiteral("-XXXXXXXX.part")));
    part.setAutoRemove(true);
    if (!part.open()) throw UpdateError(part.errorString());
    QString final_path = part.fileName();
    // Swaps the five characters ".part" for ".exe", so "…-a1B2c3D4.part" becomes "…-a1B2c3D4.exe"
    // beside it.
    final_path.replace(final_path.size() - 5, 5, QStringLiteral(".exe"));

    // A cancel before the first request throws without touching the network; the empty .part file
    // is removed as the function exits.
    if (cancel.load()) throw cancelled();
    qint64 received = 0;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray head;
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> last_report;
    {
        // Scoped, so the reader and its network objects are gone before the file is forced to
        // disk.
        ChunkReader reader(update, client, cancel);
        while (const std::optional<QByteArray> chunk = reader.next()) {
            received += chunk->size();
            // Checked before the write, so a surplus chunk never reaches disk. With size 1000 and
            // chunks of 600 and 600, the second one throws at 1200.
            if (received > update.size || received > MAX_INSTALLER)
                throw UpdateError(QStringLiteral("O instalador excedeu o tamanho anunciado."));
            if (part.write(*chunk) != chunk->size()) throw UpdateError(part.errorString());
            digest.addData(*chunk);
            // Collects the first two bytes across chunks, so the check also works when the first
            // chunk holds a single byte.
            if (head.size() < 2) head += chunk->left(2 - head.size());
            const qint64 now = clock.nsecsElapsed();
            // last_report starts empty, so the first chunk is always reported, and later chunks
            // only once 100 ms have passed.
            if (!last_report || now - *last_report >= PROGRESS_INTERVAL_NS) {
                if (progress) progress(received, update.size);
                last_report = now;
            }
        }
    }
    force_to_disk(part);
    part.close();
    // A cancel that came during the last read or the flush still throws, and the finished file is
    // removed.
    if (cancel.load()) throw cancelled();

    const bool intact = received == update.size &&
                        constant_time_equal(digest.result().toHex(), update.sha256.toLatin1()) &&
                        head == QByteArrayLiteral("MZ");
    if (!intact)
        throw UpdateError(
            QStringLiteral("Falha na integridade do instalador. O arquivo não será executado."));

    std::error_code error;
    // Converted through UTF-16 so that non-ASCII folder names survive on every platform. The
    // error_code form reports failure here instead of throwing a filesystem exception.
    std::filesystem::rename(std::filesystem::path(part.fileName().toStdU16String()),
                            std::filesystem::path(final_path.toStdU16String()), error);
    if (error) throw UpdateError(QString::fromLocal8Bit(error.message()));
    // The ".part" name no longer exists; turning auto-removal off keeps the destructor from trying
    // to delete it.
    part.setAutoRemove(false);
    // The final report comes after the rename, whatever the time since the last one.
    if (progress) progress(received, update.size);
    return final_path;
}

}  // namespace orvane::updater
