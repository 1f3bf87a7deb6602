#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace orvane::gallery {

// What the review of similar photos shows of one photo and judges it by.
struct PhotoFacts {
    QString path;
    QString folder;
    qint64 bytes = 0;
    qint64 mtime_ns = 0;
    QString date;           // YYYY-MM-DD: the capture date, else the modification date
    QSize dimensions;       // empty when the file's header could not be read
    double sharpness = -1;  // variance of the thumbnail's Laplacian; negative when unknown
    QImage thumbnail;       // null when none could be made

    qint64 pixels() const { return qint64(dimensions.width()) * dimensions.height(); }
};

// The rule, as the review window states it.
inline const QString KEEP_RULE_TEXT = QStringLiteral(
    "Pré-marcada para manter: a foto com mais pixels; no empate, a mais nítida; depois, a mais "
    "antiga.");

// The photo of a group to keep: the most pixels, then the sharpest, then the oldest (date, then
// modification time), then the first path. -1 for an empty group.
int keeper_of(const QList<PhotoFacts>& group);

}  // namespace orvane::gallery
