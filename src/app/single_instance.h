#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace orvane::viewer {
class MainWindow;
}

namespace orvane::app {

// The login name of the user running the process: the first non-empty of LOGNAME, USER, LNAME
// and USERNAME, else the account database, else "usuario".
QString login_name();

// "OrvanePhotos-" followed by the letters and digits of the login name.
QString server_name();

// The message one start sends to the running instance: the absolute, normalised paths joined by
// line feeds, or a single line feed without paths, in UTF-8.
QByteArray paths_message(const QStringList& paths);

// The paths of a received message: decoded as UTF-8 (invalid bytes become U+FFFD), split at
// line feeds, pieces of white space alone dropped, the others kept unchanged.
QStringList parse_paths_message(const QByteArray& message);

// Hands the paths to a running instance listening on name; true when one was reached. Blocks for
// at most 400 ms to connect and 1000 ms to write.
bool send_to_running(const QStringList& paths, const QString& name = server_name());

// The running instance's side of the channel: one local server, each connection delivering its
// paths to the window when the sender disconnects.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Claim { Listening, Forwarded, Failed };

    explicit SingleInstance(QString name = server_name(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Listens on the name; when that fails, forwards the paths to an instance that started
    // meanwhile, else removes a stale name and listens again.
    Claim claim(const QStringList& paths);
    QString error_string() const;
    const QString& name() const { return name_; }

    // From now on accepted connections open their paths in window; connections made before are
    // taken at once.
    void serve(viewer::MainWindow* window);
    // Accepts every pending connection.
    void on_conn();
    void close();

  signals:
    // Emitted after a connection delivered its message (paths may be empty).
    void delivered(const QStringList& paths);

  private:
    void attach_socket(QLocalSocket* socket);
    void deliver(const QStringList& paths);

    QString name_;
    QLocalServer* server_ = nullptr;
    QPointer<viewer::MainWindow> window_;
};

}  // namespace orvane::app
