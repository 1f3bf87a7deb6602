/*
 * Writes out what the canvas shows. Save-as writes the canvas's transformed image, possibly
 * resized, to a chosen path and format through an atomic replace. Saving in place asks first and
 * checks that the file on disk is still the one that was read. It then writes the canvas's
 * rotation and flips into the file, and reload_saved reads it again and rebuilds the strip.
 * Printing scales the image to fit the page. Failures are logged and shown in a warning box.
 */
#include "viewer/saving/image_saver.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include "base/log.h"
#include "decoders/codec_module.h"
#include "settings/settings.h"
#include "viewer/browsing/file_stamp.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "writers/atomic_replace.h"
#include "viewer/saving/save_target.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/window/viewer_actions.h"

namespace orvane::viewer {

namespace {

// Built on first use and shared by every later call.
const app::Logger& logger() {
    static const app::Logger log(QStringLiteral("orvanephotos.window"));
    return log;
}

}  // namespace

ImageSaver::ImageSaver(ViewerState& state, WindowHooks& hooks, Settings& settings,
                       ImageCanvas& canvas, ImageLoader& loader, ViewerActions& actions,
                       QTimer& loading_timer, QTimer& rescan_timer, QWidget& window)
    : QObject(&window),
      state_(state),
      hooks_(hooks),
      settings_(settings),
      canvas_(canvas),
      loader_(loader),
      actions_(actions),
      loading_timer_(loading_timer),
      rescan_timer_(rescan_timer),
      window_(window) {}

void ImageSaver::warn(const QString& title, const QString& error) {
    QMessageBox::warning(&window_, title, QStringLiteral("Não foi possível salvar:\n") + error);
}

void ImageSaver::save_as() {
    save_copy_as(canvas_.transformed_image());
}

void ImageSaver::save_copy_as(const QImage& image, QSize size) {
    if (!state_.current() || image.isNull()) return;
    const QFileInfo info(state_.current()->path);
    // The suggestion keeps the folder and the name minus its last extension: "/f/a.b.png" suggests
    // "/f/a.b.jpg".
    const QString suggestion = QDir(info.absolutePath()).filePath(info.completeBaseName() + ".jpg");
    QString filter;
    // The dialog fills in the chosen filter, which goes with the path to choose_save_target to
    // settle the format.
    const QString chosen = QFileDialog::getSaveFileName(&window_, QStringLiteral("Salvar como"),
                                                        suggestion, save_filters(), &filter);
    // An empty result means the dialog was cancelled.
    if (chosen.isEmpty()) return;
    save_copy_to(image, size, chosen, filter);
}

bool ImageSaver::save_as_to(const QString& chosen_path, const QString& chosen_filter) {
    // An empty size is passed on to write_resized together with the canvas image.
    return save_copy_to(canvas_.transformed_image(), {}, chosen_path, chosen_filter);
}

bool ImageSaver::save_copy_to(const QImage& shown, QSize size, const QString& chosen_path,
                              const QString& chosen_filter) {
    if (!state_.current() || shown.isNull()) return false;
    const SaveTarget target = choose_save_target(chosen_path, chosen_filter);
    try {
        // The codec writes to the temporary path; any std::exception it throws is logged, shown to
        // the user and turned into false.
        replace_atomically(target.path, [&](const QString& temp) {
            decoders::codec_module().write_resized(shown, size, target.format, temp);
        });
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("falha ao salvar: ") + text);
        warn(QStringLiteral("Salvar como"), text);
        return false;
    }
    hooks_.show_toast(QStringLiteral("Salva: ") + QFileInfo(target.path).fileName());
    // Folders are compared after cleanPath, so "/a/b/" and "/a/./b" match. A copy saved into the
    // browsed folder starts the rescan timer rather than rescanning at once.
    if (!state_.folder().isEmpty() &&
        QDir::cleanPath(QFileInfo(target.path).absolutePath()) == QDir::cleanPath(state_.folder()))
        rescan_timer_.start();
    return true;
}

bool ImageSaver::confirm_in_place(const QString& path, const QString& what) {
    // When the setting is off, the file is overwritten without a question.
    if (!settings_.get_bool(QStringLiteral("confirm_overwrite"))) return true;
    const QString name = QFileInfo(path).fileName();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Salvar no arquivo"),
                    QStringLiteral("Gravar ") + what + QStringLiteral(" em “") + name +
                        QStringLiteral("”?"),
                    QMessageBox::NoButton, &window_);
    box.setInformativeText(QStringLiteral("O arquivo original será substituído."));
    QPushButton* accept = box.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    auto* check = new QCheckBox(QStringLiteral("Não perguntar de novo"), &box);
    box.setCheckBox(check);
    box.exec();
    // As with trashing, the checkbox only counts together with the accept button.
    if (box.clickedButton() != accept) return false;
    if (check->isChecked()) settings_.set(QStringLiteral("confirm_overwrite"), false);
    return true;
}

bool ImageSaver::file_unchanged(const QString& path) {
    // The shown pixels must still be the file's: a file replaced or removed since it was read is
    // not overwritten with an edit of what it held before.
    const RecordPtr& current = state_.current();
    // All three must hold: a current record exists, it names this path, and its stamp equals the
    // file's stamp now.
    if (current && current->path == path && current->source_stamp == file_stamp(path)) return true;
    warn(QStringLiteral("Salvar"),
         QStringLiteral("o arquivo mudou no disco depois de aberto. Abra-o de novo."));
    return false;
}

void ImageSaver::save_in_place() {
    const QString path = state_.current_path();
    // The UI state is refreshed first so that the enabled check on the save action below reads a
    // current value.
    hooks_.update_ui_state();
    if (!state_.current() || path.isEmpty() || !actions_.a_save->isEnabled()) return;
    // The question comes before the staleness check, so a changed file is reported after the user
    // agreed to save.
    if (!confirm_in_place(path, QStringLiteral("o giro/espelho"))) return;
    if (!file_unchanged(path)) return;
    const int rotation = canvas_.rotation();
    const auto [flip_h, flip_v] = canvas_.flips();
    try {
        // The rotation and both flips are passed straight to the codec; on an exception nothing is
        // reloaded.
        decoders::codec_module().save_turned(path, rotation, flip_h, flip_v, true);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("falha ao salvar no arquivo: ") + text);
        warn(QStringLiteral("Salvar"), text);
        return;
    }
    reload_saved(path);
}

void ImageSaver::reload_saved(const QString& path) {
    loader_.cache.remove(path);
    // The cache entry and the current record are both dropped before go(), so nothing of the old
    // decode is left to reuse.
    state_.set_current(nullptr);
    hooks_.go(state_.index());
    // The edited image stays on the canvas until the file is read again: the confirmation is not
    // replaced by the loading notice.
    loading_timer_.stop();
    hooks_.show_toast(QStringLiteral("Salva no arquivo"));
    // A new strip generation asks every thumbnail again, this file's included.
    hooks_.rebuild_strip();
    hooks_.sync_strip();
}

void ImageSaver::print_current() {
    const QImage image = canvas_.transformed_image();
    if (image.isNull()) return;
    // A dialog that is not accepted prints nothing.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &window_);
    dialog.setWindowTitle(QStringLiteral("Imprimir foto"));
    if (dialog.exec() != QDialog::Accepted) return;
    paint_fitted(printer, image);
}

void ImageSaver::paint_fitted(QPaintDevice& device, const QImage& image) {
    QPainter painter;
    // When the device cannot be opened, nothing is drawn.
    if (!painter.begin(&device)) return;
    const QRect area = painter.viewport();
    // The image is scaled to fit and centred: 4000 x 3000 on a 2000 x 2000 area becomes 2000 x
    // 1500 at a y offset of 250. setWindow then maps image coordinates onto that viewport, so
    // drawing at 0,0 fills it.
    const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.setViewport(area.x() + (area.width() - size.width()) / 2,
                        area.y() + (area.height() - size.height()) / 2, size.width(),
                        size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
    painter.end();
}

}  // namespace orvane::viewer
