#pragma once

#include <QCompleter>

class QStringListModel;

namespace orvane::gallery {

// Completes the last of the comma-separated keywords of a line edit from the catalogue's
// keywords (most used first), any letter case, keeping the keywords typed before it.
class KeywordCompleter : public QCompleter {
    Q_OBJECT

  public:
    explicit KeywordCompleter(QObject* parent = nullptr);
    void set_keywords(const QStringList& keywords);

    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;

  private:
    QStringListModel* model_;
};

}  // namespace orvane::gallery
