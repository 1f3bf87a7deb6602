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
#include "viewer/saving/atomic_replace.h"
#include "viewer/browsing/file_stamp.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/main_window.h"
#include "viewer/saving/save_target.h"
#include "viewer/window/viewer_actions.h"

namespace orvane::viewer {

namespace {

const app::Logger& logger() {
    static const app::Logger log(QStringLiteral("orvanephotos.window"));
    return log;
}

}  // namespace

ImageSaver::ImageSaver(MainWindow& window) : QObject(&window), w_(window) {}

void ImageSaver::warn(const QString& title, const QString& error) {
    QMessageBox::warning(&w_, title, QStringLiteral("Não foi possível salvar:\n") + error);
}

void ImageSaver::save_as() {
    save_copy_as(w_.canvas->transformed_image());
}

void ImageSaver::save_copy_as(const QImage& image, QSize size) {
    if (!w_.current || image.isNull()) return;
    const QFileInfo info(w_.current->path);
    const QString suggestion = QDir(info.absolutePath()).filePath(info.completeBaseName() + ".jpg");
    QString filter;
    const QString chosen = QFileDialog::getSaveFileName(&w_, QStringLiteral("Salvar como"),
                                                        suggestion, save_filters(), &filter);
    if (chosen.isEmpty()) return;
    save_copy_to(image, size, chosen, filter);
}

bool ImageSaver::save_as_to(const QString& chosen_path, const QString& chosen_filter) {
    return save_copy_to(w_.canvas->transformed_image(), {}, chosen_path, chosen_filter);
}

bool ImageSaver::save_copy_to(const QImage& shown, QSize size, const QString& chosen_path,
                              const QString& chosen_filter) {
    if (!w_.current || shown.isNull()) return false;
    const SaveTarget target = choose_save_target(chosen_path, chosen_filter);
    try {
        replace_atomically(target.path, [&](const QString& temp) {
            decoders::codec_module().write_resized(shown, size, target.format, temp);
        });
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("falha ao salvar: ") + text);
        warn(QStringLiteral("Salvar como"), text);
        return false;
    }
    w_.show_toast(QStringLiteral("Salva: ") + QFileInfo(target.path).fileName());
    if (!w_.folder.isEmpty() &&
        QDir::cleanPath(QFileInfo(target.path).absolutePath()) == QDir::cleanPath(w_.folder))
        w_.rescan_timer->start();
    return true;
}

bool ImageSaver::confirm_in_place(const QString& path, const QString& what) {
    if (!w_.s->get_bool(QStringLiteral("confirm_overwrite"))) return true;
    const QString name = QFileInfo(path).fileName();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Salvar no arquivo"),
                    QStringLiteral("Gravar ") + what + QStringLiteral(" em “") + name +
                        QStringLiteral("”?"),
                    QMessageBox::NoButton, &w_);
    box.setInformativeText(QStringLiteral("O arquivo original será substituído."));
    QPushButton* accept = box.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    auto* check = new QCheckBox(QStringLiteral("Não perguntar de novo"), &box);
    box.setCheckBox(check);
    box.exec();
    if (box.clickedButton() != accept) return false;
    if (check->isChecked()) w_.s->set(QStringLiteral("confirm_overwrite"), false);
    return true;
}

bool ImageSaver::file_unchanged(const QString& path) {
    // The shown pixels must still be the file's: a file replaced or removed since it was read is
    // not overwritten with an edit of what it held before.
    if (w_.current && w_.current->path == path && w_.current->source_stamp == file_stamp(path))
        return true;
    warn(QStringLiteral("Salvar"),
         QStringLiteral("o arquivo mudou no disco depois de aberto. Abra-o de novo."));
    return false;
}

void ImageSaver::save_in_place() {
    const QString path = w_.current_path();
    w_.update_ui_state();
    if (!w_.current || path.isEmpty() || !w_.actions->a_save->isEnabled()) return;
    if (!confirm_in_place(path, QStringLiteral("o giro/espelho"))) return;
    if (!file_unchanged(path)) return;
    const int rotation = w_.canvas->rotation();
    const auto [flip_h, flip_v] = w_.canvas->flips();
    try {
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
    w_.loader->cache.remove(path);
    w_.current.reset();
    w_.go(w_.index);
    // The turned image stays on the canvas until the file is read again, and looks the same: the
    // confirmation is not replaced by the loading notice.
    w_.loading_timer->stop();
    w_.show_toast(QStringLiteral("Salva no arquivo"));
    // A new strip generation asks every thumbnail again, this file's included.
    w_.rebuild_strip();
    w_.sync_strip();
}

void ImageSaver::print_current() {
    const QImage image = w_.canvas->transformed_image();
    if (image.isNull()) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &w_);
    dialog.setWindowTitle(QStringLiteral("Imprimir foto"));
    if (dialog.exec() != QDialog::Accepted) return;
    paint_fitted(printer, image);
}

void ImageSaver::paint_fitted(QPaintDevice& device, const QImage& image) {
    QPainter painter;
    if (!painter.begin(&device)) return;
    const QRect area = painter.viewport();
    const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.setViewport(area.x() + (area.width() - size.width()) / 2,
                        area.y() + (area.height() - size.height()) / 2, size.width(),
                        size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
    painter.end();
}

}  // namespace orvane::viewer
