/*
 * Edits one photo's keywords as a list widget seeded with the caller's list. Text typed in the
 * entry is split on commas and appended by add_entered, with case-insensitive completion from the
 * suggestions. remove_selected deletes the selected rows, and keywords() reads the rows back in
 * display order. Enter in the entry, the Adicionar button and Salvar all go through add_entered,
 * so text typed but not yet added is kept on save.
 */
#include "dialogs/keyword_dialog.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QVBoxLayout>

#include "theme/screen_fit.h"

namespace orvane::dialogs {

KeywordDialog::KeywordDialog(const QString& photo_name, const QStringList& keywords,
                             const QStringList& suggestions, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Palavras-chave — ") + photo_name);
    setMinimumSize(360, 320);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    entry = new QLineEdit(this);
    entry->setPlaceholderText(QStringLiteral("Nova palavra-chave"));
    entry->setClearButtonEnabled(true);
    // The model is parented to the dialog, so it lives as long as the completer that reads from
    // it.
    auto* completer = new QCompleter(new QStringListModel(suggestions, this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // MatchContains offers a suggestion whenever the typed text appears anywhere in it, not only
    // at its start.
    completer->setFilterMode(Qt::MatchContains);
    entry->setCompleter(completer);
    row->addWidget(entry, 1);
    add_button = new QPushButton(QStringLiteral("Adicionar"), this);
    // An auto-default button becomes the default when it has focus and would then be clicked by
    // Enter; it is switched off here and on Salvar and Cancelar below.
    add_button->setAutoDefault(false);
    row->addWidget(add_button);
    column->addLayout(row);

    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addItems(keywords);
    column->addWidget(list, 1);

    auto* hint = new QLabel(
        QStringLiteral(
            "Separe várias palavras-chave com vírgulas. A tecla Delete remove as selecionadas."),
        this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    remove_button = buttons->addButton(QStringLiteral("Remover"), QDialogButtonBox::ActionRole);
    remove_button->setAutoDefault(false);
    QPushButton* save = buttons->button(QDialogButtonBox::Ok);
    save->setText(QStringLiteral("Salvar"));
    save->setObjectName(QStringLiteral("primary"));
    save->style()->unpolish(save);
    save->style()->polish(save);
    save->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    column->addWidget(buttons);

    connect(add_button, &QPushButton::clicked, this, &KeywordDialog::add_entered);
    connect(entry, &QLineEdit::returnPressed, this, &KeywordDialog::add_entered);
    connect(remove_button, &QPushButton::clicked, this, &KeywordDialog::remove_selected);
    // Saving runs add_entered first, then closes with Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A keyword typed but not added yet is meant to be kept.
        add_entered();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Remove is enabled only while at least one row is selected. It is called once directly
    // because the list starts with no selection and the signal has not fired yet.
    const auto update_remove = [this] {
        remove_button->setEnabled(!list->selectedItems().isEmpty());
    };
    connect(list, &QListWidget::itemSelectionChanged, this, update_remove);
    update_remove();
    // Focus starts in the entry, so typing can begin at once.
    entry->setFocus();
    theme::fit_to_screen(this, sizeHint());
}

QStringList KeywordDialog::keywords() const {
    QStringList out;
    // Rows come out in display order. add_entered never adds a duplicate, but the initial list is
    // added as given, so any duplicates in it stay.
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

void KeywordDialog::add_entered() {
    // held is a snapshot taken before the loop, and findItems catches pieces added earlier in this
    // same loop. So " praia, sol,, praia" adds "praia" and "sol" once each and skips the empty
    // piece between the commas.
    const QStringList held = keywords();
    for (const QString& part : entry->text().split(QLatin1Char(','))) {
        const QString keyword = part.trimmed();
        if (keyword.isEmpty() || held.contains(keyword) ||
            !list->findItems(keyword, Qt::MatchExactly).isEmpty())
            continue;
        list->addItem(keyword);
    }
    // The entry is cleared even when every piece was empty or already present.
    entry->clear();
}

void KeywordDialog::remove_selected() {
    // Deleting each selected item takes its row out of the list; with no selection nothing
    // happens.
    qDeleteAll(list->selectedItems());
}

void KeywordDialog::keyPressEvent(QKeyEvent* event) {
    // Delete removes rows only while the list has focus; in any other widget the key goes on to
    // the base handler.
    if (event->key() == Qt::Key_Delete && list->hasFocus()) {
        remove_selected();
        return;
    }
    // Enter in the entry adds a keyword; it never closes the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && entry->hasFocus())
        return;
    // Every other key, such as Escape, which rejects the dialog, gets QDialog's own handling.
    QDialog::keyPressEvent(event);
}

}  // namespace orvane::dialogs
