/*
 * A modal dialog where the user ticks the folders to search. The stored roots are listed first,
 * ticked, followed by the suggested folders, which are ticked only when there are no stored roots.
 * Every entry goes through add_path, which normalises the path, refuses drive roots and program
 * folders, and merges entries with the same normalised text. Tick changes enable or disable the
 * confirm button through update_enabled. confirm emits sourcesChosen with the ticked paths and
 * then accepts. choose_folder is a plain member, so browse can be driven without a real folder
 * chooser.
 */
#include "gallery/photo_sources_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gallery/suggested_photo_folders.h"
#include "library/path_forms.h"
#include "library/program_folders.h"
#include "theme/screen_fit.h"

namespace orvane::gallery {

namespace {

const QString TITLE = QStringLiteral("Onde estão suas fotos?");

// Any exception from the checks counts as a refusal.
bool refused(const QString& path, bool inspect) {
    try {
        return library::drive_root(path) || library::program_directory(path, inspect);
    } catch (...) {
        return true;  // a folder that cannot be inspected is not accepted
    }
}

}  // namespace

PhotoSourcesDialog::PhotoSourcesDialog(const QStringList& roots, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(TITLE);
    theme::fit_to_screen(this, QSize(700, 470));
    setWindowModality(Qt::WindowModal);
    choose_folder = [this] { return QFileDialog::getExistingDirectory(this, TITLE); };

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Onde você quer buscar suas fotos?"), this);
    heading->setObjectName(QStringLiteral("galleryHeading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* explanation = new QLabel(
        QStringLiteral("Selecione suas pastas de fotos ou indique outro local. Programas, "
                       "arquivos do sistema e unidades inteiras ficam fora da busca."),
        this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    list = new QListWidget(this);
    list->setAccessibleName(QStringLiteral("Locais em que o aplicativo deve buscar fotos"));
    list->setStyleSheet(QStringLiteral(
        "QListWidget { background: #07111f; color: #e6f1ff; border: 1px solid #1e3352; }"));
    layout->addWidget(list, 1);
    status = new QLabel(QStringLiteral("A biblioteca usará apenas os locais marcados. Alterar a "
                                       "lista não apaga os arquivos originais."),
                        this);
    status->setWordWrap(true);
    layout->addWidget(status);
    browse_button = new QPushButton(QStringLiteral("Escolher outra pasta…"), this);
    connect(browse_button, &QPushButton::clicked, this, &PhotoSourcesDialog::browse);
    layout->addWidget(browse_button, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(this);
    confirm_button =
        buttons->addButton(QStringLiteral("Buscar nestes locais"), QDialogButtonBox::AcceptRole);
    cancel_button = buttons->addButton(QStringLiteral("Agora não"), QDialogButtonBox::RejectRole);
    connect(confirm_button, &QPushButton::clicked, this, &PhotoSourcesDialog::confirm);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    for (const QString& root : roots)
        if (!refused(root, false)) add_path(root, true, false);
    for (const SuggestedFolder& folder : suggested_photo_folders())
        add_path(folder.path, folder.checked && roots.isEmpty(), true);
    // The connection is made after the list is filled, and update_enabled runs once by hand to set
    // the initial state of the confirm button.
    connect(list, &QListWidget::itemChanged, this, &PhotoSourcesDialog::update_enabled);
    update_enabled();
}

bool PhotoSourcesDialog::add_path(const QString& path, bool checked, bool inspect) {
    // The refusal test runs on the normalised form, so a path that only becomes a drive root or a
    // program folder after normalisation is still refused.
    const QString form = inspect ? library::photo_root(path) : library::canonical(path);
    if (refused(form, inspect)) {
        status->setText(
            QStringLiteral("Escolha uma pasta de fotos. Unidades inteiras e pastas "
                           "de programas não são aceitas."));
        return false;
    }
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // Duplicates are matched by the exact normalised text. An existing entry can be ticked
        // here but never unticked, and the call still returns true.
        if (item->text() != form) continue;
        if (checked) item->setCheckState(Qt::Checked);
        return true;
    }
    auto* item = new QListWidgetItem(form);
    item->setToolTip(form);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    list->addItem(item);
    return true;
}

QStringList PhotoSourcesDialog::selected_paths() const {
    QStringList paths;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) paths << list->item(i)->text();
    return paths;
}

void PhotoSourcesDialog::update_enabled() {
    // Confirming needs at least one ticked folder.
    confirm_button->setEnabled(!selected_paths().isEmpty());
}

void PhotoSourcesDialog::browse() {
    const QString folder = choose_folder();
    // An empty answer means the chooser was closed without a choice.
    if (folder.isEmpty()) return;
    add_path(folder, true, true);
    // The list may have gained a ticked entry, so the confirm button is refreshed.
    update_enabled();
}

void PhotoSourcesDialog::confirm() {
    const QStringList paths = selected_paths();
    // This repeats the button's rule for when confirm is called directly.
    if (paths.isEmpty()) return;
    // The signal goes out before accept, so its listeners run while the dialog is still open.
    emit sourcesChosen(paths);
    accept();
}

}  // namespace orvane::gallery
