/*
 * Serves canned HTTPS responses on a loopback port for updater tests. route stores a Response for
 * each exact request path. incomingConnection wraps each accepted descriptor in a QSslSocket
 * carrying the test authority's server certificate, buffers bytes until the request head ends, and
 * parses the path and headers. It appends the Request to the public requests list, then answer
 * writes the status line, headers and body. The constructor starts listening, so url gives a
 * usable port from then on.
 */
#include "https_test_server.h"

#include <QSslSocket>

#include "test_ca.h"

namespace orvane::testing {

namespace {

// Only the codes the tests use get a real reason phrase; any other code still gives a well-formed
// status line, e.g. 500 gives "HTTP/1.1 500 Status".
QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

HttpsTestServer::HttpsTestServer() {
    // Port 0 lets the system pick a free port; serverPort reports it afterwards, and url relies on
    // that.
    listen(QHostAddress::LocalHost, 0);
}

// A later call for the same path replaces the earlier response, so one server can be reused across
// cases.
void HttpsTestServer::route(const QByteArray& path, Response response) {
    routes_.insert(path, std::move(response));
}

QUrl HttpsTestServer::url(const QByteArray& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(serverPort()) +
                QString::fromLatin1(path));
}

void HttpsTestServer::incomingConnection(qintptr descriptor) {
    // Parented to the server, so sockets left open by a stalled response are still deleted with
    // it.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const TestCa& ca = TestCa::get();
    socket->setLocalCertificate(ca.server_certificate);
    socket->setPrivateKey(ca.server_key);
    // Shared by the lambda, so bytes from several readyRead signals accumulate into one request
    // head.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // Only the head up to the blank line is parsed; anything after it is discarded when the
        // buffer is cleared.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        buffer->clear();
        Request request;
        // For "GET /a?b HTTP/1.1" the second space-separated token, "/a?b", becomes the path; a
        // malformed first line gives an empty path, which falls to the 404 answer.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        requests.append(request);
        answer(socket, request);
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::errorOccurred, socket, [socket] { socket->deleteLater(); });
    // The handlers are connected before the handshake starts, so its signals reach them.
    socket->startServerEncryption();
}

void HttpsTestServer::answer(QSslSocket* socket, const Request& request) {
    // Unrouted paths get a 404 with the body "not found".
    const Response response = routes_.value(request.path, Response{404, "not found", {}, -1});
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    // A stalled answer leaves the socket open with no more data, while Content-Length still
    // announces the full body, so the client sees a partial download until it gives up.
    if (response.stall_after >= 0) {
        socket->write(response.body.left(response.stall_after));
        return;
    }
    socket->write(response.body);
    socket->disconnectFromHost();
}

}  // namespace orvane::testing
