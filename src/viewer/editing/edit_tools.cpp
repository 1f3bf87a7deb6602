/*
 * Connects crop, resize and the histogram to the viewer window. Three window-wide actions start
 * them, the crop and histogram overlays sit on the canvas, and every save goes back through the
 * EditHooks callbacks. in_place_refusal decides whether an edit may go into the file.
 * write_in_place checks the refusal, asks for confirmation and checks that the file is unchanged,
 * in that order, before the codec writes. For a single JPEG, start_crop reads the stored size,
 * block grid and orientation, and offer_snap uses them on every rectangle change to offer a
 * position on the grid.
 */
#include "viewer/editing/edit_tools.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include "base/log.h"
#include "decoders/codec_module.h"
#include "decoders/format_registry.h"
#include "settings/settings.h"
#include "theme/icons.h"
#include "viewer/canvas/image_canvas.h"
#include "writers/crop_geometry.h"
#include "viewer/editing/crop_overlay.h"
#include "viewer/editing/histogram_overlay.h"
#include "viewer/editing/resize_dialog.h"
#include "writers/jpeg_crop.h"
#include "writers/jpeg_turn.h"
#include "viewer/window/presentation.h"

namespace orvane::viewer {

namespace {

// Settings key that keeps the histogram's visibility across sessions.
const QString HISTOGRAM_KEY = QStringLiteral("show_histogram");

const app::Logger& logger() {
    // Built on first use and shared by every later call.
    static const app::Logger log(QStringLiteral("orvanephotos.window"));
    return log;
}

QAction* make_action(QWidget& window, const QString& text, const QString& keys, const QString& icon,
                     bool checkable) {
    auto* a = new QAction(theme::icon(icon), text, &window);
    a->setObjectName(icon);
    // PortableText parses the key text the same way on every platform; the window context makes
    // the shortcut work anywhere in the window.
    a->setShortcut(QKeySequence(keys, QKeySequence::PortableText));
    a->setShortcutContext(Qt::WindowShortcut);
    a->setCheckable(checkable);
    window.addAction(a);
    return a;
}

}  // namespace

EditTools::EditTools(QWidget& window, ImageCanvas& canvas, Settings& settings, EditHooks hooks)
    : QObject(&window),
      window_(window),
      canvas_(canvas),
      settings_(settings),
      hooks_(std::move(hooks)) {
    a_crop = make_action(window, QStringLiteral("Recortar"), QStringLiteral("C"),
                         QStringLiteral("crop"), false);
    a_resize = make_action(window, QStringLiteral("Redimensionar…"), QStringLiteral("Shift+Ctrl+R"),
                           QStringLiteral("resize"), false);
    a_histogram = make_action(window, QStringLiteral("Histograma"), QStringLiteral("G"),
                              QStringLiteral("histogram"), true);
    connect(a_crop, &QAction::triggered, this, [this] { start_crop(); });
    connect(a_resize, &QAction::triggered, this, [this] { open_resize(); });
    connect(a_histogram, &QAction::toggled, this, [this](bool on) { show_histogram(on); });

    crop_ = new CropOverlay(canvas);
    histogram_ = new HistogramOverlay(&canvas);
    connect(crop_, &CropOverlay::applyRequested, this,
            [this](const QRect& rect, bool in_place) { apply_crop(rect, in_place); });
    connect(crop_, &CropOverlay::cancelled, this, [this] { cancel_crop(); });
    connect(crop_, &CropOverlay::cropChanged, this, [this](const QRect& r) { offer_snap(r); });
    connect(&canvas, &ImageCanvas::imageChanged, this,
            [this](bool new_picture) { on_image_changed(new_picture); });

    // Signals are blocked while the saved state is restored, so toggled does not write the setting
    // back; visibility is then set directly.
    a_histogram->blockSignals(true);
    a_histogram->setChecked(settings_.q.value(HISTOGRAM_KEY, false).toBool());
    a_histogram->blockSignals(false);
    histogram_->setVisible(a_histogram->isChecked());
    // The actions stay disabled until a record is loaded and an image is shown.
    update_state();
}

void EditTools::update_state() {
    const RecordPtr record = hooks_.record();
    const bool ok = record && record->ok() && !canvas_.image().isNull();
    a_crop->setEnabled(ok);
    a_resize->setEnabled(ok);
}

QString EditTools::in_place_refusal() const {
    const RecordPtr record = hooks_.record();
    const QString path = hooks_.path();
    // A record belonging to another path counts as no file, and start_crop treats that refusal
    // specially.
    if (!record || path.isEmpty() || record->path != path) return QStringLiteral("sem arquivo");
    if (record->animated || record->page_count > 1)
        return QStringLiteral(
            "Animações e documentos de várias páginas são salvos como uma nova imagem parada.");
    if (!SAVE_IN_PLACE.contains(decoders::ext_of(path)))
        return QStringLiteral(
            "Este formato (ou um documento com camadas) é salvo como uma nova imagem parada.");
    if (record->reduced)
        return QStringLiteral("A imagem foi reduzida para exibição: salve como uma nova imagem.");
    // An empty result means the edit may go into the file.
    return {};
}

void EditTools::place() {
    histogram_->place();
    // Resized only while open, since start sets the geometry itself.
    if (crop_->isVisible()) crop_->setGeometry(0, 0, canvas_.width(), canvas_.height());
}

void EditTools::on_image_changed(bool new_picture) {
    update_state();
    // Changes that bring no new picture only refresh the actions.
    if (!new_picture) return;
    // An open crop is closed because its rectangle belongs to the previous picture.
    if (crop_->isVisible()) cancel_crop();
    if (histogram_->isVisible()) {
        // Counted once the new picture is painted, so that the step to it is never delayed.
        QTimer::singleShot(0, histogram_, [this] { histogram_->set_image(canvas_.image()); });
    }
}

void EditTools::show_histogram(bool on) {
    settings_.q.setValue(HISTOGRAM_KEY, on);
    histogram_->setVisible(on);
    if (on) {
        histogram_->place();
        histogram_->set_image(canvas_.image());
    }
}

void EditTools::start_crop() {
    update_state();
    // Refreshing first lets a shortcut pressed with nothing loaded do nothing.
    if (!a_crop->isEnabled()) return;
    const QString refusal = in_place_refusal();
    // Cleared so facts read from an earlier file cannot linger.
    jpeg_.reset();
    if (refusal.isEmpty()) {
        QFile file(hooks_.path());
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            const JpegGeometry geometry = jpeg_geometry(bytes);
            // Facts are kept only when a block grid was found and the bytes hold a single JPEG;
            // otherwise no snap is ever offered.
            if (!geometry.mcu.isEmpty() && is_single_jpeg(bytes))
                jpeg_ = JpegFacts{geometry.size, geometry.mcu, jpeg_orientation(bytes)};
        }
    }
    // The "sem arquivo" refusal shows no note; any other refusal is shown as the bar's note.
    const bool note = !refusal.isEmpty() && refusal != QLatin1String("sem arquivo");
    // Remembered so cancelling can restore the fit after start zooms out.
    crop_fitted_ = canvas_.fit_mode();
    crop_->start(refusal.isEmpty(), note ? refusal : QString());
    // Keeps the histogram above the crop overlay.
    histogram_->raise();
}

void EditTools::offer_snap(const QRect& rect) {
    if (!jpeg_) {
        crop_->offer_snap(std::nullopt);
        return;
    }
    // The view's flips and turn are passed because the rectangle is in the turned view's pixels.
    const auto [flip_h, flip_v] = canvas_.flips();
    const int rotation = canvas_.rotation();
    const JpegCropPlan plan =
        jpeg_crop_plan(rect, jpeg_->size, jpeg_->mcu, jpeg_->orientation, rotation, flip_h, flip_v);
    // No snap is offered when the planned crop already lies on the grid.
    if (on_grid(plan.rect, plan.cell)) {
        crop_->offer_snap(std::nullopt);
        return;
    }
    crop_->offer_snap(snap_view_to_mcu(rect, jpeg_->size, jpeg_->mcu, jpeg_->orientation, rotation,
                                       flip_h, flip_v));
}

void EditTools::cancel_crop() {
    crop_->hide();
    // Restores the fit that start may have changed.
    if (crop_fitted_) canvas_.zoom_fit();
    canvas_.setFocus(Qt::OtherFocusReason);
}

bool EditTools::write_in_place(const QString& what, const QString& title,
                               const std::function<void(const QString&, int, bool, bool)>& write) {
    const QString path = hooks_.path();
    // The order is refusal, the user's confirmation, then the unchanged-file check; any of them
    // returning false stops the edit before anything is written.
    if (!in_place_refusal().isEmpty()) return false;
    if (!hooks_.confirm_in_place(path, what)) return false;
    if (!hooks_.file_unchanged(path)) return false;
    const auto [flip_h, flip_v] = canvas_.flips();
    try {
        write(path, canvas_.rotation(), flip_h, flip_v);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("falha ao gravar no arquivo: ") + text);
        hooks_.warn(title, text);
        return false;
    }
    return true;
}

void EditTools::apply_crop(const QRect& rect, bool in_place) {
    // Empty rectangles are ignored.
    if (rect.isEmpty()) return;
    if (!in_place) {
        // Copied from the transformed image because the rectangle is in the shown image's pixels,
        // and taken before cancel_crop closes the overlay.
        const QImage cropped = canvas_.transformed_image().copy(rect);
        cancel_crop();
        hooks_.save_copy_as(cropped, {});
        return;
    }
    const bool written = write_in_place(
        QStringLiteral("o recorte"), QStringLiteral("Recortar"),
        [&](const QString& path, int rotation, bool flip_h, bool flip_v) {
            const bool lossless =
                decoders::codec_module().save_cropped(path, rect, rotation, flip_h, flip_v, true);
            // save_cropped's result reports whether the crop was written without loss or by
            // re-encoding.
            logger().info(
                QStringLiteral("recorte gravado ") +
                (lossless ? QStringLiteral("sem perda") : QStringLiteral("recodificado")));
        });
    if (!written) return;
    // The overlay is closed only after a successful write, then the saved file is reloaded.
    cancel_crop();
    hooks_.reload_saved(hooks_.path());
}

void EditTools::open_resize() {
    update_state();
    if (!a_resize->isEnabled()) return;
    const QImage shown = canvas_.transformed_image();
    const QString refusal = in_place_refusal();
    // The dialog gets the shown size, the file's size on disk and whether writing into the file is
    // allowed.
    ResizeDialog dialog(shown.size(), QFileInfo(hooks_.path()).size(), refusal.isEmpty(), &window_);
    if (dialog.exec() != QDialog::Accepted) return;
    apply_resize(dialog.result_size(), dialog.in_place());
}

void EditTools::apply_resize(QSize size, bool in_place) {
    if (size.isEmpty()) return;
    if (!in_place) {
        // The new file gets the shown image at the requested size.
        hooks_.save_copy_as(canvas_.transformed_image(), size);
        return;
    }
    const bool written = write_in_place(
        QStringLiteral("o novo tamanho"), QStringLiteral("Redimensionar"),
        [&](const QString& path, int rotation, bool flip_h, bool flip_v) {
            decoders::codec_module().save_resized(path, size, rotation, flip_h, flip_v);
        });
    if (written) hooks_.reload_saved(hooks_.path());
}

}  // namespace orvane::viewer
