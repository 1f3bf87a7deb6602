#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QRadioButton;

namespace orvane::gallery {

// The keywords added to or taken from the selected photos: one line, several keywords
// separated by commas, each completed from the catalogue's keywords.
class KeywordsDialog : public QDialog {
    Q_OBJECT

  public:
    KeywordsDialog(qsizetype photos, const QStringList& suggestions, QWidget* parent = nullptr);

    // The keywords of a line: split at commas, spaces simplified, the empty ones and
    // repeats (in any letter case) left out, in the order typed.
    static QStringList parse(const QString& text);
    QStringList keywords() const;
    bool removing() const;

    QLineEdit* line = nullptr;
    QRadioButton* add = nullptr;
    QRadioButton* remove = nullptr;
};

}  // namespace orvane::gallery
