#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

namespace orvane::platform {

// The system trash: files go there whole and can be brought back from it; nothing here deletes a
// file outright. Safe on any thread.

// Moves the file to the trash; false with the reason in `error` (when given) otherwise.
bool move_to_trash(const QString& path, QString* error = nullptr);

struct TrashFailure {
    QString path;
    QString reason;
};

// What a batch did: the files now in the trash and the ones that stayed, each with its reason.
struct TrashOutcome {
    QStringList moved;
    QList<TrashFailure> failed;
};

using TrashMover = std::function<bool(const QString& path, QString* error)>;

// Moves every file in turn; a file that cannot go is recorded and the rest still go.
TrashOutcome move_all_to_trash(const QStringList& paths, const TrashMover& mover = move_to_trash);

}  // namespace orvane::platform
