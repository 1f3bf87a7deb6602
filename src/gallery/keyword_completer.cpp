/*
 * Completes only the text after the last comma of the line edit, matching keyword prefixes in any
 * letter case, and rebuilds the line so that the chosen keyword replaces that last part.
 */
#include "gallery/keyword_completer.h"

#include <QLineEdit>
#include <QStringListModel>

namespace orvane::gallery {

KeywordCompleter::KeywordCompleter(QObject* parent)
    : QCompleter(parent), model_(new QStringListModel(this)) {
    setModel(model_);
    setCaseSensitivity(Qt::CaseInsensitive);
    setModelSorting(QCompleter::UnsortedModel);
    setFilterMode(Qt::MatchStartsWith);
    setMaxVisibleItems(12);
}

void KeywordCompleter::set_keywords(const QStringList& keywords) {
    model_->setStringList(keywords);
}

QStringList KeywordCompleter::splitPath(const QString& path) const {
    // For "praia, fam", the completer matches keywords against "fam".
    return {path.section(u',', -1).trimmed()};
}

QString KeywordCompleter::pathFromIndex(const QModelIndex& index) const {
    const QString chosen = QCompleter::pathFromIndex(index);
    const auto* edit = qobject_cast<const QLineEdit*>(widget());
    const QString text = edit ? edit->text() : QString();
    const qsizetype comma = text.lastIndexOf(u',');
    // For "praia, fam", choosing "família" gives "praia, família": the text up to the comma, one
    // space, then the choice.
    if (comma < 0) return chosen;
    return text.left(comma + 1) + u' ' + chosen;
}

}  // namespace orvane::gallery
