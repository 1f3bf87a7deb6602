/*
 * Builds the settings dialog from the store and writes back only through apply(). The constructor
 * reads each preference once into a combo box, checkbox or spin box, placed under the groups
 * Visualização, Navegação e apresentação and Sistema. apply() stores each control's value under
 * the same key it was read from. Accepting only closes the dialog, so the caller must call apply()
 * after exec() returns Accepted for anything to be saved. The default-viewer button is the only
 * control that acts at once, through the make_default callback. The scrolling body and
 * fit_to_screen keep the dialog within the screen.
 */
#include "dialogs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "dialogs/background_labels.h"
#include "dialogs/scroll_body.h"
#include "dialogs/tag_target_labels.h"
#include "settings/settings.h"
#include "theme/screen_fit.h"

namespace orvane::dialogs {

// Creates a checkbox parented to the dialog and checked from the boolean stored under key. The key
// is not kept, so apply() names it again.
QCheckBox* SettingsDialog::check(const QString& text, const QString& key) {
    auto* box = new QCheckBox(text, this);
    box->setChecked(store_.get_bool(key));
    return box;
}

SettingsDialog::SettingsDialog(viewer::Settings& store, std::function<void()> make_default,
                               QWidget* parent)
    : QDialog(parent), store_(store), make_default_(std::move(make_default)) {
    setWindowTitle(QStringLiteral("Configurações — Orvane Photos"));
    setMinimumWidth(520);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* view = new QGroupBox(QStringLiteral("Visualização"), body);
    auto* view_form = new QFormLayout(view);
    wheel = new QComboBox(view);
    wheel->addItems({QStringLiteral("Dar zoom"), QStringLiteral("Trocar de foto")});
    // Index 0 means zooming: apply() writes wheel_zooms as currentIndex() == 0, so the item order
    // here and that test must stay in step.
    wheel->setCurrentIndex(store_.get_bool(QStringLiteral("wheel_zooms")) ? 0 : 1);
    view_form->addRow(QStringLiteral("Roda do mouse:"), wheel);
    background = new QComboBox(view);
    // Each item shows its label and carries its storage key as data; apply() saves currentData(),
    // never the label.
    for (const auto& [key, label] : BG_LABELS) background->addItem(label, key);
    // An unknown or missing stored key makes findData return -1, and std::max turns that into
    // index 0. The first entry of BG_LABELS is then shown, and apply() would save its key.
    background->setCurrentIndex(
        std::max(0, background->findData(store_.get_string(QStringLiteral("background")))));
    view_form->addRow(QStringLiteral("Fundo:"), background);
    upscale = check(QStringLiteral("Ampliar imagens pequenas para preencher a janela"),
                    QStringLiteral("upscale_small"));
    checker = check(QStringLiteral("Mostrar xadrez atrás das áreas transparentes"),
                    QStringLiteral("checker_alpha"));
    raw_full = check(QStringLiteral("RAW: revelar sempre em qualidade total (mais lento)"),
                     QStringLiteral("raw_full"));
    for (QCheckBox* box : {upscale, checker, raw_full}) view_form->addRow(box);
    column->addWidget(view);

    auto* nav = new QGroupBox(QStringLiteral("Navegação e apresentação"), body);
    auto* nav_form = new QFormLayout(nav);
    wrap = check(QStringLiteral("Voltar à primeira foto depois da última"), QStringLiteral("wrap"));
    nav_form->addRow(wrap);
    slide_time = new QSpinBox(nav);
    // The spin box only accepts 1 to 120 seconds, so apply() always writes a value in that range.
    slide_time->setRange(1, 120);
    slide_time->setSuffix(QStringLiteral(" s"));
    slide_time->setValue(store_.get_int(QStringLiteral("slide_interval")));  // clamped to 1…120
    nav_form->addRow(QStringLiteral("Tempo de cada foto na apresentação:"), slide_time);
    column->addWidget(nav);

    auto* system = new QGroupBox(QStringLiteral("Sistema"), body);
    auto* system_form = new QFormLayout(system);
    single_window = check(QStringLiteral("Abrir as fotos sempre na mesma janela"),
                          QStringLiteral("single_instance"));
    confirm_delete = check(QStringLiteral("Perguntar antes de mandar para a lixeira"),
                           QStringLiteral("confirm_delete"));
    check_updates =
        check(QStringLiteral("Avisar quando houver versão nova"), QStringLiteral("check_updates"));
    for (QCheckBox* box : {single_window, confirm_delete, check_updates}) system_form->addRow(box);
    tags_target = new QComboBox(system);
    for (const auto& [key, label] : TAG_TARGET_LABELS) tags_target->addItem(label, key);
    // Same fallback as the background: an unrecognised tags_write_to value selects the first
    // entry, "arquivo".
    tags_target->setCurrentIndex(
        std::max(0, tags_target->findData(store_.get_string(QStringLiteral("tags_write_to")))));
    tags_target->setToolTip(QStringLiteral(
        "Arquivos RAW, HEIC e AVIF recebem sempre um arquivo .xmp ao lado, que os outros "
        "programas de fotos também leem."));
    system_form->addRow(QStringLiteral("Gravar classificação e palavras-chave:"), tags_target);
    auto* make_default_btn =
        new QPushButton(QStringLiteral("Definir como visualizador de fotos padrão"), system);
    // The callback runs on the click, whatever the dialog's later outcome; without a callback the
    // button does nothing.
    connect(make_default_btn, &QPushButton::clicked, this, [this] {
        if (make_default_) make_default_();
    });
    system_form->addRow(make_default_btn);
    column->addWidget(system);
    // The stretch keeps the groups at the top when the scroll area is taller than their content.
    column->addStretch(1);
    outer->addWidget(new ScrollBody(body, this), 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* save = buttons->button(QDialogButtonBox::Ok);
    save->setText(QStringLiteral("Salvar"));
    save->setObjectName(QStringLiteral("primary"));
    // The box has already polished its button: the style sheet looks at the new name only when
    // polished again.
    save->style()->unpolish(save);
    save->style()->polish(save);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Accepting writes nothing; the store stays unchanged until apply().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    // Called after the button box is added, so the hint covers the whole dialog.
    theme::fit_to_screen(this, sizeHint());
}

// Every key written here is one read in the constructor, so a new preference needs both a read
// there and a write here. The combos save their item data, and the wheel saves a boolean derived
// from its index.
void SettingsDialog::apply() {
    store_.set(QStringLiteral("wheel_zooms"), wheel->currentIndex() == 0);
    store_.set(QStringLiteral("background"), background->currentData().toString());
    store_.set(QStringLiteral("upscale_small"), upscale->isChecked());
    store_.set(QStringLiteral("checker_alpha"), checker->isChecked());
    store_.set(QStringLiteral("raw_full"), raw_full->isChecked());
    store_.set(QStringLiteral("wrap"), wrap->isChecked());
    // Stored as an int, already within the spin box's range.
    store_.set(QStringLiteral("slide_interval"), slide_time->value());
    store_.set(QStringLiteral("single_instance"), single_window->isChecked());
    store_.set(QStringLiteral("confirm_delete"), confirm_delete->isChecked());
    store_.set(QStringLiteral("check_updates"), check_updates->isChecked());
    // Stored as the entry's key, for example "xmp", not as its label.
    store_.set(QStringLiteral("tags_write_to"), tags_target->currentData().toString());
}

}  // namespace orvane::dialogs
