// Library::configure_sources: replacing the list of photo sources.
#include <QStringList>

#include "library/library.h"
#include "library/library_error.h"
#include "library/program_folders.h"

namespace orvane::library {

namespace {

const char* const REFUSED =
    "Escolha pastas de fotos; unidades inteiras e pastas de programas não são permitidas.";

}  // namespace

// Canonicalizes each root with photo_root, keeping the first occurrence of each form in the given
// order. It refuses the whole list before any write if it is empty or holds a drive root or
// program directory. It then replaces the roots and deletes every image row outside all chosen
// subtrees in one write, and finally forgets the rows of folders that program_branch judges to be
// program folders.
QStringList Library::configure_sources(const QStringList& roots, const CancelFlag& cancel) const {
    // If cancelled before starting, it returns an empty list and nothing is written.
    if (is_cancelled(cancel)) return {};
    QStringList chosen;
    for (const QString& root : roots) {
        const QString form = photo_root(root);
        // Two spellings of one real folder, such as "/a/b/" and "/a/./b", become a single root.
        if (!chosen.contains(form)) chosen << form;
    }
    if (chosen.isEmpty()) throw SourcesRefusedError(std::string(REFUSED));
    for (const QString& root : chosen) {
        // One refused root refuses the whole list, so nothing is deleted for it.
        if (drive_root(root) || program_directory(root, true))
            throw SourcesRefusedError(std::string(REFUSED));
    }

    {
        Connection db = connect();
        db.make_durable();
        db.begin_write();
        db.execute("DELETE FROM roots");
        Statement insert = db.prepare("INSERT INTO roots VALUES(?)");
        for (const QString& root : chosen) {
            insert.bind(1, root);
            insert.run();
        }
        // Gives one condition per root, joined by OR; two roots give "NOT (folder=? OR
        // substr(folder,1,?)=? OR folder=? OR substr(folder,1,?)=?)" with six parameters.
        QStringList conditions;
        for (qsizetype i = 0; i < chosen.size(); ++i)
            conditions << QString::fromUtf8(SUBTREE_CONDITION);
        Statement outside = db.prepare(QStringLiteral("DELETE FROM images WHERE NOT (") +
                                       conditions.join(QStringLiteral(" OR ")) + u')');
        // Parameters are numbered from 1, three per root, in SUBTREE_CONDITION's order: root,
        // prefix length, prefix.
        int index = 1;
        for (const QString& root : chosen) {
            const Subtree subtree = subtree_of(root);
            outside.bind(index++, subtree.root);
            outside.bind(index++, subtree.prefix_length);
            outside.bind(index++, subtree.prefix);
        }
        outside.run();
        db.commit();
    }

    // Reads after the commit, so only folders that survived the subtree pruning are checked.
    QStringList folders;
    {
        Connection db = connect();
        Statement select = db.prepare("SELECT DISTINCT folder FROM images");
        while (select.step()) folders << select.text(0);
    }

    ProgramCache cache;
    QStringList program_folders;
    for (const QString& folder : folders) {
        // Cancelling stops the checking, but folders already found are still forgotten below.
        if (is_cancelled(cancel)) break;
        for (const QString& root : chosen) {
            bool program = false;
            try {
                program = program_branch(folder, root, cache);
            } catch (const FileSystemError&) {
                // A folder that cannot be inspected keeps its rows; a later scan judges it again.
            }
            if (program) {
                program_folders << folder;
                break;
            }
        }
    }

    // The second write happens only when some folder was judged a program folder.
    if (!program_folders.isEmpty()) {
        Connection db = connect();
        db.make_durable();
        db.begin_write();
        Statement forget = db.prepare("DELETE FROM images WHERE folder=?");
        for (const QString& folder : program_folders) {
            forget.bind(1, folder);
            forget.run();
        }
        db.commit();
    }
    return chosen;
}

}  // namespace orvane::library
