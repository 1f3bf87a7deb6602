#pragma once

#include <functional>

#include <QDialog>

#include "library/duplicate_result.h"

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QLabel;

namespace orvane::gallery {

// Groups shown per slice, and files per slice of one group.
inline constexpr int GROUP_SLICE = 50;
inline constexpr int FILE_SLICE = 100;

// The result of a duplicate search: one tree row per group with its files beneath, filled in
// slices so that a result of thousands of groups opens at once; "Carregar mais…" rows bring
// the next slice. Shows nothing but paths: no file is changed from here.
class DuplicatesWindow : public QDialog {
    Q_OBJECT

  public:
    DuplicatesWindow(const library::DuplicateResult& result,
                     std::function<void(const QString&)> reveal, QWidget* parent = nullptr);

    // The heading: "Análise concluída: 3 grupos · …".
    static QString summary(const library::DuplicateResult& result);
    // Runs a row: a "Carregar mais" row is replaced by the next slice; others do nothing.
    void activate(QTreeWidgetItem* item);
    void reveal_selected();

    QLabel* heading = nullptr;
    QTreeWidget* tree = nullptr;
    QPushButton* reveal_button = nullptr;

  private:
    void add_groups(int from);
    void add_files(QTreeWidgetItem* group, int group_index, int from);

    library::DuplicateResult result_;
    std::function<void(const QString&)> reveal_;
};

}  // namespace orvane::gallery
