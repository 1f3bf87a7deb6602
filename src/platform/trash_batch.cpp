/*
 * Trashes a list of paths one at a time through a replaceable mover, collecting the paths that
 * moved and the failures with their reasons.
 */
#include "platform/trash_batch.h"

#include <QFileInfo>

namespace orvane::platform {

TrashOutcome move_all_to_trash(const QStringList& paths, const TrashMover& mover) {
    TrashOutcome outcome;
    for (const QString& path : paths) {
        // QFileInfo::isFile follows links, so a link to a file is handed to the mover, while
        // folders and missing paths fail with a fixed text.
        if (!QFileInfo(path).isFile()) {
            outcome.failed.append({path, QStringLiteral("o arquivo não existe mais")});
            continue;
        }
        const Trashed trashed = mover(path);
        if (trashed.ok)
            outcome.moved << path;
        else
            outcome.failed.append({path, trashed.error});
    }
    return outcome;
}

}  // namespace orvane::platform
