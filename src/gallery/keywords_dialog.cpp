/*
 * Builds the keywords dialog: a heading with the photo count, add and remove choices with add
 * checked, a line edit completed from the suggestions, and Gravar and Cancelar buttons. Gravar
 * stays disabled until parse() finds at least one keyword in the line. keywords() and removing()
 * read the line and the choice back.
 */
#include "gallery/keywords_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gallery/batch_bar.h"
#include "gallery/keyword_completer.h"

namespace orvane::gallery {

KeywordsDialog::KeywordsDialog(qsizetype photos, const QStringList& suggestions, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("keywordsDialog"));
    setWindowTitle(QStringLiteral("Palavras-chave"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(BatchBar::count_text(photos), this);
    layout->addWidget(heading);
    add = new QRadioButton(QStringLiteral("Adicionar às fotos"), this);
    remove = new QRadioButton(QStringLiteral("Retirar das fotos"), this);
    add->setChecked(true);
    layout->addWidget(add);
    layout->addWidget(remove);
    line = new QLineEdit(this);
    line->setPlaceholderText(QStringLiteral("praia, família, 2024"));
    line->setAccessibleName(QStringLiteral("Palavras-chave, separadas por vírgulas"));
    // The completer is a child of the line edit, so it is deleted with it.
    auto* completer = new KeywordCompleter(line);
    completer->set_keywords(suggestions);
    line->setCompleter(completer);
    layout->addWidget(line);
    auto* hint = new QLabel(QStringLiteral("Separe as palavras-chave com vírgulas."), this);
    hint->setObjectName(QStringLiteral("muted"));
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("Gravar"));
    ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(line, &QLineEdit::textChanged, this,
            [ok](const QString& text) { ok->setEnabled(!parse(text).isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QStringList KeywordsDialog::parse(const QString& text) {
    QStringList keywords;
    QStringList folded;
    for (const QString& part : text.split(u',')) {
        // simplified() trims the ends and collapses each run of inner whitespace to one space.
        const QString keyword = part.simplified();
        // Repeats are compared case-folded and the first spelling typed is kept, so "Praia, praia
        // , " gives only "Praia".
        if (keyword.isEmpty() || folded.contains(keyword.toCaseFolded())) continue;
        keywords << keyword;
        folded << keyword.toCaseFolded();
    }
    return keywords;
}

QStringList KeywordsDialog::keywords() const {
    return parse(line->text());
}

bool KeywordsDialog::removing() const {
    return remove->isChecked();
}

}  // namespace orvane::gallery
