#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/trash.h"

namespace orvane::platform {

struct TrashFailure {
    QString path;
    QString reason;
};

// What a batch did: the files now in the trash and the ones that stayed, each with its reason.
struct TrashOutcome {
    QStringList moved;
    QList<TrashFailure> failed;
};

using TrashMover = std::function<Trashed(const QString& path)>;

// Moves every file in turn (only files: a folder or a missing path stays, with its reason); a
// file that cannot go is recorded and the rest still go. Safe on any thread.
TrashOutcome move_all_to_trash(const QStringList& paths, const TrashMover& mover = move_to_trash);

}  // namespace orvane::platform
