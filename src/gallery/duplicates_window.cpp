/*
 * Shows a duplicate-search result as a two-column tree that is built lazily. The constructor adds
 * the first slice of groups, each with the first slice of its files. A trailing "load more" row
 * stores, in its item data, the index where the next slice starts. Activating that row deletes it
 * and appends the following slice at the end of the same parent. The dialog holds its own copy of
 * the result, so the indices stored in rows stay valid for as long as it lives. The only action on
 * files is handing the selected path to the caller's reveal callback.
 */
#include "gallery/duplicates_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gallery/format_bytes.h"
#include "theme/screen_fit.h"

namespace orvane::gallery {

namespace {

// What a row stands for, in its first column's data.
enum Role { KIND = Qt::UserRole, GROUP_INDEX, NEXT, PATH };
// Kinds start at 1, so a row without KIND data (toInt gives 0) matches none of them.
enum Kind { GROUP_ROW = 1, FILE_ROW, MORE_GROUPS, MORE_FILES };

}  // namespace

// reveal may be empty; reveal_selected checks it before calling.
DuplicatesWindow::DuplicatesWindow(const library::DuplicateResult& result,
                                   std::function<void(const QString&)> reveal, QWidget* parent)
    : QDialog(parent), result_(result), reveal_(std::move(reveal)) {
    setWindowTitle(QStringLiteral("Imagens duplicadas — comparação de conteúdo"));
    theme::fit_to_screen(this, QSize(900, 600));
    auto* layout = new QVBoxLayout(this);
    heading = new QLabel(summary(result_), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    tree = new QTreeWidget(this);
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Grupo / arquivo"), QStringLiteral("Tamanho")});
    tree->setColumnWidth(0, 680);
    tree->setStyleSheet(
        QStringLiteral("QTreeWidget { background: #07111f; color: #e6f1ff; }"
                       "QHeaderView::section { background: #0d1b2e; color: #e6f1ff; border: none; "
                       "border-bottom: 1px solid #1e3352; padding: 4px 6px; }"));
    layout->addWidget(tree, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("Use Enter ou clique duas vezes em Carregar mais para continuar a lista."),
        this));
    reveal_button = new QPushButton(QStringLiteral("Mostrar arquivo selecionado na pasta"), this);
    layout->addWidget(reveal_button, 0, Qt::AlignLeft);
    connect(tree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activate(item); });
    connect(reveal_button, &QPushButton::clicked, this, &DuplicatesWindow::reveal_selected);
    // With an empty result this adds no rows and no "load more" row.
    add_groups(0);
}

QString DuplicatesWindow::summary(const library::DuplicateResult& result) {
    // cancelled changes only the opening words; the counts are shown in either case.
    return (result.cancelled ? QStringLiteral("Análise interrompida")
                             : QStringLiteral("Análise concluída")) +
           QStringLiteral(": ") + group_thousands(result.groups.size()) +
           QStringLiteral(" grupos · ") + format_bytes(double(result.redundant_bytes)) +
           QStringLiteral(" em cópias repetidas · ") + QString::number(result.errors) +
           QStringLiteral(
               " itens sem comparação.\nNenhum arquivo foi excluído. Revise os "
               "caminhos antes de organizar suas imagens.");
}

void DuplicatesWindow::add_groups(int from) {
    // With 120 groups, from 0 gives end 50 and a "more" row with NEXT 50; from 100 gives end 120,
    // rows "Grupo 101" to "Grupo 120", and no "more" row.
    const int end = std::min<int>(from + GROUP_SLICE, result_.groups.size());
    for (int g = from; g < end; ++g) {
        const library::DuplicateGroup& group = result_.groups[g];
        auto* row = new QTreeWidgetItem(tree);
        row->setText(
            0,
            QStringLiteral("Grupo %1 · %2 arquivos idênticos").arg(g + 1).arg(group.paths.size()));
        row->setText(1, format_bytes(double(group.size)));
        row->setData(0, KIND, GROUP_ROW);
        // Each group arrives with its first file slice, so it can be expanded without activating
        // anything.
        add_files(row, g, 0);
    }
    if (end < result_.groups.size()) {
        auto* more = new QTreeWidgetItem(tree);
        more->setText(0, QStringLiteral("Carregar mais grupos…"));
        more->setData(0, KIND, MORE_GROUPS);
        more->setData(0, NEXT, end);
    }
}

void DuplicatesWindow::add_files(QTreeWidgetItem* group, int group_index, int from) {
    const library::DuplicateGroup& source = result_.groups[group_index];
    // For 250 paths the slices are 0–99, 100–199 and 200–249; after the second slice the "more"
    // row holds NEXT 200.
    const int end = std::min<int>(from + FILE_SLICE, source.paths.size());
    for (int f = from; f < end; ++f) {
        auto* row = new QTreeWidgetItem(group);
        row->setText(0, source.paths[f]);
        row->setText(1, format_bytes(double(source.size)));
        row->setData(0, KIND, FILE_ROW);
        row->setData(0, PATH, source.paths[f]);
    }
    if (end < source.paths.size()) {
        auto* more = new QTreeWidgetItem(group);
        more->setText(0, QStringLiteral("Carregar mais arquivos…"));
        more->setData(0, KIND, MORE_FILES);
        more->setData(0, GROUP_INDEX, group_index);
        more->setData(0, NEXT, end);
    }
}

// Deleting the row removes it from its parent, so the next slice is appended where it stood, at
// the end of that list.
void DuplicatesWindow::activate(QTreeWidgetItem* item) {
    if (!item) return;
    const int kind = item->data(0, KIND).toInt();
    // NEXT is read before the item is deleted; a row that is not a "more" row gives 0, which is
    // never used.
    const int next = item->data(0, NEXT).toInt();
    if (kind == MORE_GROUPS) {
        delete item;
        add_groups(next);
    } else if (kind == MORE_FILES) {
        // The parent and the group index must likewise be read before the delete.
        QTreeWidgetItem* group = item->parent();
        const int group_index = item->data(0, GROUP_INDEX).toInt();
        delete item;
        add_files(group, group_index, next);
    }
}

void DuplicatesWindow::reveal_selected() {
    // Only file rows carry PATH. Group rows, "more" rows, no selection and a missing callback all
    // do nothing.
    QTreeWidgetItem* item = tree->currentItem();
    if (item && item->data(0, KIND).toInt() == FILE_ROW && reveal_)
        reveal_(item->data(0, PATH).toString());
}

}  // namespace orvane::gallery
