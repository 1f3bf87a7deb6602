/*
 * Builds the resize form and keeps its controls in step. The width, height and percentage boxes
 * all feed set_size, which stores size_ and writes the new values into the other controls.
 * updating_ stops the valueChanged signals raised by those writes from feeding back into set_size.
 * result_size passes size_ through limit_enlarging, and show_result reports that result with an
 * estimated file size. Both save buttons accept the dialog; in_place() tells them apart by a flag
 * set when the in-place button is clicked.
 */
#include "viewer/editing/resize_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "writers/resize_plan.h"

namespace orvane::viewer {

namespace {

// Upper bound for each side in the width and height boxes.
constexpr int MAX_SIDE = 65'535;

}  // namespace

ResizeDialog::ResizeDialog(QSize source, qint64 source_bytes, bool in_place, QWidget* parent)
    : QDialog(parent), source_(source), source_bytes_(source_bytes), size_(source) {
    setWindowTitle(QStringLiteral("Redimensionar imagem"));
    setObjectName(QStringLiteral("resizeDialog"));
    auto* column = new QVBoxLayout(this);
    auto* original = new QLabel(
        QStringLiteral("Tamanho atual: %1 × %2 px").arg(source.width()).arg(source.height()), this);
    original->setObjectName(QStringLiteral("key"));
    column->addWidget(original);

    auto* form = new QFormLayout;
    width_ = new QSpinBox(this);
    height_ = new QSpinBox(this);
    for (QSpinBox* box : {width_, height_}) {
        box->setRange(1, MAX_SIDE);
        box->setSuffix(QStringLiteral(" px"));
    }
    percent_ = new QDoubleSpinBox(this);
    percent_->setRange(0.1, 1000);
    percent_->setDecimals(1);
    percent_->setSuffix(QStringLiteral(" %"));
    // The Brazilian locale makes the percentage box read and show a decimal comma.
    percent_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    form->addRow(QStringLiteral("Largura"), width_);
    form->addRow(QStringLiteral("Altura"), height_);
    form->addRow(QStringLiteral("Porcentagem"), percent_);
    column->addLayout(form);

    link_ = new QCheckBox(QStringLiteral("Manter a proporção"), this);
    link_->setChecked(true);
    enlarge_ = new QCheckBox(QStringLiteral("Permitir ampliar"), this);
    column->addWidget(link_);
    column->addWidget(enlarge_);

    auto* presets = new QHBoxLayout;
    const auto list = resize_presets();
    for (int i = 0; i < int(list.size()); ++i) {
        auto* b = new QPushButton(list[std::size_t(i)].label, this);
        // Without auto-default, pressing Enter triggers the default "Salvar como…" button rather
        // than the focused preset.
        b->setAutoDefault(false);
        // Only the index is captured; choose_preset fetches the list again and checks the index
        // against it.
        connect(b, &QPushButton::clicked, this, [this, i] { choose_preset(i); });
        presets->addWidget(b);
    }
    column->addLayout(presets);

    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("resizeResult"));
    column->addWidget(result_);

    auto* buttons = new QDialogButtonBox(this);
    if (in_place) {
        in_place_btn_ =
            buttons->addButton(QStringLiteral("Salvar no arquivo"), QDialogButtonBox::AcceptRole);
        // in_place_chosen_ stays false for every other way the dialog ends.
        connect(in_place_btn_, &QPushButton::clicked, this, [this] { in_place_chosen_ = true; });
    }
    copy_btn_ = buttons->addButton(QStringLiteral("Salvar como…"), QDialogButtonBox::AcceptRole);
    copy_btn_->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    connect(width_, &QSpinBox::valueChanged, this, [this](int w) {
        // When unlinked, only the edited side changes and the other side is kept from size_.
        set_size(link_->isChecked() ? size_for_width(source_, w) : QSize(w, size_.height()),
                 width_);
    });
    connect(height_, &QSpinBox::valueChanged, this, [this](int h) {
        set_size(link_->isChecked() ? size_for_height(source_, h) : QSize(size_.width(), h),
                 height_);
    });
    connect(percent_, &QDoubleSpinBox::valueChanged, this,
            [this](double p) { set_size(size_for_percent(source_, p), percent_); });
    connect(link_, &QCheckBox::toggled, this, [this](bool on) {
        // Relinking recomputes the height from the current width; unlinking leaves the size as it
        // is.
        if (on) set_size(size_for_width(source_, size_.width()), link_);
    });
    connect(enlarge_, &QCheckBox::toggled, this, [this] { show_result(); });
    // A from of nullptr writes all three boxes, filling them with the source size.
    set_size(source, nullptr);
}

void ResizeDialog::choose_preset(int i) {
    const auto list = resize_presets();
    if (i < 0 || i >= int(list.size())) return;
    // Presets keep the ratio, so the link is turned on first. Its toggled handler sets a size,
    // which the preset's size then replaces.
    if (!link_->isChecked()) link_->setChecked(true);
    set_size(size_for_preset(source_, list[std::size_t(i)]), nullptr);
}

void ResizeDialog::set_size(QSize size, QObject* from) {
    // Empty sizes are ignored, as are calls made while the other boxes are being written.
    if (updating_ || size.isEmpty()) return;
    updating_ = true;
    size_ = size;
    if (from != width_) width_->setValue(size.width());
    if (from != height_) height_->setValue(size.height());
    // The percentage follows the width. For example, a 4000 px wide source resized to 1000 px
    // shows 25.0 %. max(1, …) keeps a zero-width source from dividing by zero.
    if (from != percent_) percent_->setValue(100.0 * size.width() / std::max(1, source_.width()));
    updating_ = false;
    show_result();
}

QSize ResizeDialog::result_size() const {
    return limit_enlarging(source_, size_, enlarge_->isChecked(), link_->isChecked());
}

void ResizeDialog::show_result() {
    const QSize out = result_size();
    QString text = QStringLiteral("Resultado: %1 × %2 px").arg(out.width()).arg(out.height());
    const qint64 bytes = estimated_file_size(source_bytes_, source_, out);
    // When the estimate is 0 or less, no file size is shown.
    if (bytes > 0)
        text += QStringLiteral(" · cerca de ") +
                QLocale(QLocale::Portuguese, QLocale::Brazil)
                    .formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    // A result that differs from size_ means the enlarging rule held the size back.
    if (out != size_) text += QStringLiteral("\nSem ampliar: a imagem não passa do tamanho atual.");
    result_->setText(text);
}

}  // namespace orvane::viewer
