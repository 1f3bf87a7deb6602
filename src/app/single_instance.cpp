/*
 * Keeps one running instance per user. A start tries to listen on a local server named after the
 * login; when another instance already holds the name, it sends its paths there as one UTF-8
 * message. The listening SingleInstance gathers each connection's bytes until the sender
 * disconnects, parses them into paths, opens them in the main window and brings it forward.
 * Connections that arrive before serve() is called wait in the server's queue.
 */
#include "app/single_instance.h"

#include <memory>

#include <QLocalServer>
#include <QLocalSocket>

#include "base/log.h"
#include "base/platform_flags.h"
#include "viewer/browsing/file_order.h"
#include "viewer/window/main_window.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace orvane::app {

namespace {

QString account_name() {
#ifdef _WIN32
    wchar_t buffer[257];
    DWORD size = 257;
    // On success size counts the terminating null, so one character is dropped; a size of 1 would
    // mean an empty name.
    if (GetUserNameW(buffer, &size) && size > 1)
        return QString::fromWCharArray(buffer, int(size) - 1);
    return {};
#else
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
#endif
}

}  // namespace

QString login_name() {
    for (const char* var : {"LOGNAME", "USER", "LNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty()) return value;
    }
    const QString account = account_name();
    return account.isEmpty() ? QStringLiteral("usuario") : account;
}

QString server_name() {
    QString kept;
    // Example: login "ana.silva" gives "OrvanePhotos-anasilva"; dots, dashes and spaces are
    // dropped.
    for (const char32_t cp : login_name().toUcs4())
        if (QChar::isLetterOrNumber(cp)) kept += QString::fromUcs4(&cp, 1);
    return QStringLiteral("OrvanePhotos-") + kept;
}

QByteArray paths_message(const QStringList& paths) {
    // An empty start still sends one line feed; the running instance parses it to no paths and
    // only comes to the front.
    if (paths.isEmpty()) return QByteArray("\n");
    QStringList absolute;
    for (const QString& p : paths) absolute.append(viewer::normalized_path(p));
    return absolute.join(QLatin1Char('\n')).toUtf8();
}

QStringList parse_paths_message(const QByteArray& message) {
    QStringList out;
    for (const QString& piece : QString::fromUtf8(message).split(QLatin1Char('\n')))
        if (!piece.trimmed().isEmpty()) out.append(piece);
    return out;
}

bool send_to_running(const QStringList& paths, const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(400)) return false;
    socket.write(paths_message(paths));
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
    return true;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)), server_(new QLocalServer(this)) {
    // Only the same user may hand paths to this instance.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::~SingleInstance() {
    close();
}

SingleInstance::Claim SingleInstance::claim(const QStringList& paths) {
    if (server_->listen(name_)) return Claim::Listening;
    if (send_to_running(paths, name_)) return Claim::Forwarded;
    // A second listen is tried only after removeServer, because a name left behind by an instance
    // that no longer answers makes listen fail.
    QLocalServer::removeServer(name_);
    return server_->listen(name_) ? Claim::Listening : Claim::Failed;
}

QString SingleInstance::error_string() const {
    return server_->errorString();
}

void SingleInstance::serve(viewer::MainWindow* window) {
    window_ = window;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::on_conn,
            Qt::UniqueConnection);
    // Takes connections that queued before the signal was connected, since newConnection will not
    // announce them again.
    on_conn();
}

void SingleInstance::on_conn() {
    while (server_->hasPendingConnections()) {
        if (QLocalSocket* socket = server_->nextPendingConnection()) attach_socket(socket);
    }
}

void SingleInstance::close() {
    if (server_->isListening()) server_->close();
}

void SingleInstance::attach_socket(QLocalSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    // buffer and done are shared by both handlers; done stops a second finish when disconnected
    // fires after the direct call below.
    auto read = [socket, buffer] { buffer->append(socket->readAll()); };
    auto finish = [this, socket, buffer, done, read] {
        if (*done) return;
        *done = true;
        read();
        // Decoded only now: a character split across two reads stays whole.
        deliver(parse_paths_message(*buffer));
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, this, finish);
    read();
    // A sender that already wrote and disconnected leaves no disconnected signal to wait for, so
    // the message is finished at once.
    if (socket->state() == QLocalSocket::UnconnectedState) finish();
}

void SingleInstance::deliver(const QStringList& paths) {
    for (const QString& path : paths)
        Logger("orvanephotos").info(QStringLiteral("recebido de outra instância: ") + path);
    viewer::MainWindow* window = window_.data();
    if (window) {
        QWidget* gallery = window->gallery();
        if (!paths.isEmpty()) {
            if (gallery) gallery->hide();
            window->open_paths(paths);
        }
        if (window->isMinimized()) window->showNormal();
        // The gallery stays in front only when it is still visible, which is the case when no
        // paths arrived; otherwise it was hidden and the main window comes forward.
        QWidget* front = gallery && gallery->isVisible() ? gallery : static_cast<QWidget*>(window);
        front->raise();
        front->activateWindow();
    }
    emit delivered(paths);
}

}  // namespace orvane::app
