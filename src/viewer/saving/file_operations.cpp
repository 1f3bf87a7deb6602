/*
 * Carries out the viewer's operations on the current entry. Each operation reads the current path
 * from ViewerState and does nothing when there is none. Trashing and renaming keep three things in
 * step: the loader's cache, the state's file list and the strip's item at the same index. The
 * window then shows the result without decoding again. The wallpaper may need a PNG copy written
 * by atomic replace first. RAW development drops the cached preview and asks the loader for a full
 * decode under a fresh generation.
 */
#include "viewer/saving/file_operations.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "base/data_dir.h"
#include "decoders/format_registry.h"
#include "platform/desktop.h"
#include "platform/trash.h"
#include "settings/settings.h"
#include "viewer/browsing/file_order.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/panels/thumb_strip.h"
#include "writers/atomic_replace.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/window/presentation.h"

namespace orvane::viewer {

namespace {

// These characters are refused in a new name by rename_to(); no platform condition limits the
// check.
const QString FORBIDDEN = QStringLiteral("\\/:*?\"<>|");

}  // namespace

// Leading dots are skipped before looking for the extension: ".hidden" gives lead 1 and dot 0 < 1,
// so the whole name is the stem; "a.tar.gz" gives "a.tar" and ".gz"; an empty name gives two empty
// strings.
std::pair<QString, QString> split_name(const QString& file_name) {
    qsizetype lead = 0;
    while (lead < file_name.size() && file_name[lead] == QLatin1Char('.')) ++lead;
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    if (dot < lead) return {file_name, QString()};
    return {file_name.left(dot), file_name.mid(dot)};
}

FileOperations::FileOperations(ViewerState& state, WindowHooks& hooks, Settings& settings,
                               ImageCanvas& canvas, ImageLoader& loader, ThumbStrip& strip,
                               Presentation& presentation, QWidget& window)
    : QObject(&window),
      state_(state),
      hooks_(hooks),
      settings_(settings),
      canvas_(canvas),
      loader_(loader),
      strip_(strip),
      presentation_(presentation),
      window_(window) {}

// A fixed name, so each wallpaper copy replaces the previous one.
QString FileOperations::wallpaper_copy_path() {
    return QDir(app::data_dir()).filePath(QStringLiteral("papel-de-parede.png"));
}

void FileOperations::delete_current() {
    const QString path = state_.current_path();
    if (path.isEmpty()) return;
    // The checkbox only takes effect together with the accept button: cancelling or closing the
    // box while it is checked stores nothing.
    if (settings_.get_bool(QStringLiteral("confirm_delete"))) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Mandar para a lixeira"),
                        QStringLiteral("Mandar “") + QFileInfo(path).fileName() +
                            QStringLiteral("” para a lixeira?"),
                        QMessageBox::NoButton, &window_);
        box.setInformativeText(QStringLiteral("Dá para recuperar depois pela lixeira do sistema."));
        QPushButton* accept =
            box.addButton(QStringLiteral("Mandar para a lixeira"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        auto* check = new QCheckBox(QStringLiteral("Não perguntar de novo"), &box);
        box.setCheckBox(check);
        box.exec();
        if (box.clickedButton() != accept) return;
        if (check->isChecked()) settings_.set(QStringLiteral("confirm_delete"), false);
    }
    // On failure, nothing in the cache, the list or the strip has been touched yet.
    const platform::Trashed trashed = platform::move_to_trash(path);
    if (!trashed.ok) {
        QMessageBox::warning(
            &window_, QStringLiteral("Lixeira"),
            QStringLiteral("Não foi possível mandar para a lixeira:\n") + trashed.error);
        return;
    }
    // The strip item is taken at the same index as the state entry so strip rows stay aligned with
    // the file list, which the strip's click handler relies on when it maps a row to an index.
    loader_.cache.remove(path);
    const int i = state_.index();
    state_.remove_file(i);
    delete strip_.takeItem(i);
    hooks_.show_toast(QStringLiteral("Enviada para a lixeira"));
    // Trashing the last file leaves the empty view.
    if (state_.files().isEmpty()) {
        loader_.show_empty();
        return;
    }
    // Moves to the file that took the removed one's place, or to the new last one: with 5 files,
    // trashing index 4 goes to min(4, 3) = 3, and trashing index 1 stays at 1.
    hooks_.go(std::min(i, int(state_.files().size()) - 1));
}

void FileOperations::rename_current() {
    const QString path = state_.current_path();
    if (path.isEmpty()) return;
    bool ok = false;
    const QString entered =
        QInputDialog::getText(&window_, QStringLiteral("Renomear"), QStringLiteral("Novo nome:"),
                              QLineEdit::Normal, split_name(QFileInfo(path).fileName()).first, &ok);
    if (ok) rename_to(entered);
}

bool FileOperations::rename_to(const QString& entered) {
    const QString path = state_.current_path();
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    const auto [stem, extension] = split_name(info.fileName());
    QString name = entered.trimmed();
    // Only an empty name or the unchanged stem counts as no change, and neither gets a warning.
    if (name.isEmpty() || name == stem) return false;
    // Renaming "a.jpg" to "b" gives "b.jpg", while "b.png" is taken as entered. ".b" has no
    // extension under split_name and becomes ".b.jpg".
    if (split_name(name).second.isEmpty()) name += extension;
    // The check runs after the extension is added, on the full new name.
    for (QChar c : name) {
        if (FORBIDDEN.contains(c)) {
            QMessageBox::warning(&window_, QStringLiteral("Renomear"),
                                 QStringLiteral("O nome não pode ter \\ / : * ? \" < > |"));
            return false;
        }
    }
    const QString target = QDir(info.absolutePath()).filePath(name);
    // exists() follows links and reports a dangling link as absent; isSymLink() catches that case
    // so that no link is replaced.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        QMessageBox::warning(&window_, QStringLiteral("Renomear"),
                             QStringLiteral("Já existe um arquivo com esse nome."));
        return false;
    }
    QFile file(path);
    if (!file.rename(target)) {
        QMessageBox::warning(&window_, QStringLiteral("Renomear"),
                             QStringLiteral("Não foi possível renomear:\n") + file.errorString());
        return false;
    }
    // A cached record is moved to the new key with its path updated, so going back to the entry
    // does not decode it again.
    if (RecordPtr record = loader_.cache.peek(path)) {
        loader_.cache.remove(path);
        record->path = target;
        state_.set_file(state_.index(), target);
        loader_.cache.put(target, record, target);
    }
    state_.set_file(state_.index(), target);
    // The current record may not be the cached one; its path is updated as well, because
    // ImageSaver::file_unchanged refuses to save when that path differs from the file's.
    if (state_.current() && state_.current()->path == path) state_.current()->path = target;
    // Only the tooltip changes; the thumbnail's pixels are still those of the same file.
    if (QListWidgetItem* item = strip_.item(state_.index())) item->setToolTip(display_name(target));
    presentation_.update_title();
    return true;
}

void FileOperations::copy_image() {
    // Copies the canvas's transformed image, so rotations and flips are included; a null image
    // gives no toast.
    const QImage image = canvas_.transformed_image();
    if (image.isNull()) return;
    QApplication::clipboard()->setImage(image);
    hooks_.show_toast(QStringLiteral("Imagem copiada"));
}

void FileOperations::copy_file() {
    const QString path = state_.current_path();
    if (path.isEmpty()) return;
    // The clipboard takes ownership of the mime data.
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(path);
    data->setUrls({url});
    data->setText(path);
    // GNOME's file managers paste a file only from their own format.
    data->setData(QStringLiteral("x-special/gnome-copied-files"),
                  QByteArray("copy\n") + url.toEncoded());
    QApplication::clipboard()->setMimeData(data);
    hooks_.show_toast(QStringLiteral("Arquivo copiado — cole numa pasta"));
}

void FileOperations::copy_path() {
    const QString path = state_.current_path();
    if (path.isEmpty()) return;
    QApplication::clipboard()->setText(path);
    hooks_.show_toast(QStringLiteral("Caminho copiado"));
}

void FileOperations::reveal() {
    const QString path = state_.current_path();
    if (!path.isEmpty()) platform::reveal_in_folder(path);
}

void FileOperations::open_with() {
    const QString path = state_.current_path();
    if (!path.isEmpty()) platform::open_with_dialog(path);
}

void FileOperations::set_wallpaper() {
    const QString path = state_.current_path();
    const QImage image = canvas_.transformed_image();
    if (path.isEmpty() || image.isNull()) return;
    // These formats go to the platform as the file itself when the view is unturned; any other
    // format, or a turned or flipped view, goes through a PNG copy of the canvas image.
    static const QSet<QString> direct{"jpg", "jpeg", "png", "bmp"};
    QString chosen = path;
    if (!direct.contains(decoders::ext_of(path)) || canvas_.has_transform()) {
        chosen = wallpaper_copy_path();
        try {
            // The callback writes to the temporary path it is given, and its SaveError propagates
            // to the catch below; only SaveError is caught here.
            replace_atomically(chosen, [&](const QString& temp) {
                if (!image.save(temp, "PNG"))
                    throw SaveError(QStringLiteral("não foi possível gravar a cópia"));
            });
        } catch (const SaveError&) {
            // An older copy must not become the wallpaper in its place.
            hooks_.show_toast(QStringLiteral("Não deu para trocar o papel de parede"));
            return;
        }
    }
    // The platform call's result picks the toast.
    hooks_.show_toast(platform::set_wallpaper(chosen)
                          ? QStringLiteral("Papel de parede alterado")
                          : QStringLiteral("Não deu para trocar o papel de parede"));
}

void FileOperations::develop_raw() {
    const QString path = state_.current_path();
    // Acts only when the current record has raw_preview set.
    if (!state_.current() || path.isEmpty() || !state_.current()->raw_preview) return;
    // The preview record is dropped from the cache so it is not served for this path again.
    loader_.cache.remove(path);
    hooks_.show_toast(QStringLiteral("Revelando RAW…"), 60000);
    // A new loader generation is taken and passed with the request, which tells this decode apart
    // from requests made before it.
    ++loader_.gen;
    decoders::DecodeOptions options;
    options.raw_full = true;
    loader_.request(path, loader_.gen, options, true);
}

}  // namespace orvane::viewer
