#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvane::platform {

bool move_to_trash(const QString& path, QString* error) {
    if (!QFileInfo(path).isFile()) {
        // QFile would trash a folder of that name too; only files are ever asked for here.
        if (error) *error = QStringLiteral("o arquivo não existe mais");
        return false;
    }
#ifndef _WIN32
    // Qt makes the home trash inside the data folder without making that folder first, and
    // without a trash it moves the file into "files" under the working folder instead: the data
    // folder is made here, and without it nothing is moved.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) {
        if (error) *error = QStringLiteral("a lixeira do sistema não pôde ser aberta");
        return false;
    }
#endif
    QFile file(path);
    if (file.moveToTrash()) return true;
    if (error) *error = file.errorString();
    return false;
}

TrashOutcome move_all_to_trash(const QStringList& paths, const TrashMover& mover) {
    TrashOutcome outcome;
    for (const QString& path : paths) {
        QString reason;
        if (mover(path, &reason))
            outcome.moved << path;
        else
            outcome.failed.append({path, reason});
    }
    return outcome;
}

}  // namespace orvane::platform
