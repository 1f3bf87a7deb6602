#pragma once

#include <list>

#include <QHash>
#include <QIcon>
#include <QString>

namespace orvane::gallery {

// Icons by key text, least recently used first; holds at most `capacity` entries.
class IconLru {
  public:
    explicit IconLru(int capacity) : capacity_(capacity) {}

    // The icon of a key, made the most recent; null when absent.
    const QIcon* find(const QString& key);
    bool contains(const QString& key) const { return index_.contains(key); }
    // Stores (or replaces) an icon as the most recent and drops the oldest beyond the capacity.
    void put(const QString& key, const QIcon& icon);
    void clear();
    int size() const { return static_cast<int>(order_.size()); }
    // Key texts, least recent first.
    QStringList keys() const;

  private:
    struct Entry {
        QString key;
        QIcon icon;
    };
    int capacity_;
    std::list<Entry> order_;  // least recent first
    QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace orvane::gallery
