#pragma once

#include <functional>

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orvane::gallery {

// Where the user ticks the folders that the catalogue covers: the stored sources and a few
// suggested photo folders, plus any folder chosen with "Escolher outra pasta…". Drive roots and
// program folders are never accepted.
class PhotoSourcesDialog : public QDialog {
    Q_OBJECT

  public:
    PhotoSourcesDialog(const QStringList& roots, QWidget* parent = nullptr);

    // Adds (or ticks) a folder; false when it was refused.
    bool add_path(const QString& path, bool checked = true, bool inspect = true);
    QStringList selected_paths() const;
    void update_enabled();
    void browse();
    void confirm();

    QListWidget* list = nullptr;
    QLabel* status = nullptr;
    QPushButton* browse_button = nullptr;
    QPushButton* confirm_button = nullptr;
    QPushButton* cancel_button = nullptr;
    // Asks for a folder (a folder chooser unless tests replace it); empty when none was chosen.
    std::function<QString()> choose_folder;

  signals:
    void sourcesChosen(const QStringList& paths);
};

}  // namespace orvane::gallery
