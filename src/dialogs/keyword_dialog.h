#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvane::dialogs {

// "Palavras-chave…": the keywords of one photo, edited as a list. A keyword is typed (with
// completion from suggestions; several at once separated by commas) and added with Enter or
// "Adicionar"; the selected ones go with "Remover" or Delete. keywords() is the list on "Salvar".
class KeywordDialog : public QDialog {
    Q_OBJECT

  public:
    KeywordDialog(const QString& photo_name, const QStringList& keywords,
                  const QStringList& suggestions, QWidget* parent = nullptr);

    QStringList keywords() const;

    // Adds what the entry holds (trimmed, each once) and empties it.
    void add_entered();
    void remove_selected();

    QLineEdit* entry = nullptr;
    QListWidget* list = nullptr;
    QPushButton* add_button = nullptr;
    QPushButton* remove_button = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orvane::dialogs
