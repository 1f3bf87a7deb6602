#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QSslSocket;

namespace orvane::testing {

// A small HTTPS/1.1 server on 127.0.0.1 (a free port) with the test authority's certificate.
// Each path answers with its response; every connection is closed after one answer.
class HttpsTestServer : public QTcpServer {
    Q_OBJECT

  public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;  // besides Content-Length and Connection
        // Send only this many body bytes, then keep the connection open silently (-1: all).
        qint64 stall_after = -1;
    };
    struct Request {
        QByteArray path;                       // with its query
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };

    HttpsTestServer();

    void route(const QByteArray& path, Response response);
    // https://127.0.0.1:<port><path>
    QUrl url(const QByteArray& path) const;

    QList<Request> requests;

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    void answer(QSslSocket* socket, const Request& request);

    QMap<QByteArray, Response> routes_;
};

}  // namespace orvane::testing
