#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "decoders/format_registry.h"
#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "settings/settings.h"

using orvane::dialogs::AboutDialog;
using orvane::dialogs::SettingsDialog;
using orvane::viewer::Settings;

namespace {

class SettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString ini() const { return dir.filePath("configuracoes.ini"); }
    QTemporaryDir dir;
    Settings store{dir.filePath("configuracoes.ini")};
};

TEST_F(SettingsDialogTest, ControlsStartFromTheStoredValuesAndBringThemIntoRange) {
    struct Case {
        QVariant background, interval;
        QString shown_background;
        int shown_interval;
        QString saved_background;
        int saved_interval;
    };
    for (const Case& c : {Case{"cinza", 9, "Cinza", 9, "cinza", 9},
                          Case{"neon", 300, "Escuro (padrão)", 120, "escuro", 120},
                          Case{"xadrez", 0, "Xadrez", 1, "xadrez", 1},
                          Case{"", -5, "Escuro (padrão)", 1, "escuro", 1}}) {
        SCOPED_TRACE(c.background.toString().toStdString());
        store.set("background", c.background);
        store.set("slide_interval", c.interval);
        SettingsDialog dialog(store, {});
        EXPECT_EQ(dialog.background->currentText(), c.shown_background);
        EXPECT_EQ(dialog.slide_time->value(), c.shown_interval);
        dialog.apply();
        EXPECT_EQ(store.get_string("background"), c.saved_background);
        EXPECT_EQ(store.get_int("slide_interval"), c.saved_interval);
    }
}

TEST_F(SettingsDialogTest, LayoutTextsAndGroups) {
    SettingsDialog dialog(store, {});
    EXPECT_EQ(dialog.windowTitle(), "Configurações — Orvane Photos");
    EXPECT_EQ(dialog.minimumWidth(), 520);
    QStringList groups;
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) groups.append(g->title());
    EXPECT_EQ(groups, (QStringList{"Visualização", "Navegação e apresentação", "Sistema"}));
    EXPECT_EQ(dialog.wheel->count(), 2);
    EXPECT_EQ(dialog.wheel->currentText(), "Dar zoom");  // default wheel_zooms = true
    QStringList bgs;
    for (int i = 0; i < dialog.background->count(); ++i) bgs.append(dialog.background->itemText(i));
    EXPECT_EQ(bgs, (QStringList{"Escuro (padrão)", "Preto", "Cinza", "Branco", "Xadrez"}));
    EXPECT_EQ(dialog.slide_time->suffix(), " s");
    EXPECT_EQ(dialog.slide_time->minimum(), 1);
    EXPECT_EQ(dialog.slide_time->maximum(), 120);
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), "Salvar");
    EXPECT_EQ(box->button(QDialogButtonBox::Ok)->objectName(), "primary");
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), "Cancelar");
}

TEST_F(SettingsDialogTest, ApplyWritesEveryControl) {
    SettingsDialog dialog(store, {});
    dialog.wheel->setCurrentIndex(1);
    dialog.background->setCurrentIndex(3);
    for (QCheckBox* box : {dialog.upscale, dialog.checker, dialog.raw_full, dialog.wrap,
                           dialog.single_window, dialog.confirm_delete, dialog.check_updates})
        box->setChecked(!box->isChecked());
    dialog.slide_time->setValue(33);
    dialog.apply();
    EXPECT_FALSE(store.get_bool("wheel_zooms"));
    EXPECT_EQ(store.get_string("background"), "branco");
    EXPECT_TRUE(store.get_bool("upscale_small"));
    EXPECT_FALSE(store.get_bool("checker_alpha"));
    EXPECT_TRUE(store.get_bool("raw_full"));
    EXPECT_FALSE(store.get_bool("wrap"));
    EXPECT_EQ(store.get_int("slide_interval"), 33);
    EXPECT_FALSE(store.get_bool("single_instance"));
    EXPECT_FALSE(store.get_bool("confirm_delete"));
    EXPECT_FALSE(store.get_bool("check_updates"));
}

TEST_F(SettingsDialogTest, CancelAfterTheDefaultViewerButtonWritesNoSetting) {
    int made_default = 0;
    SettingsDialog dialog(store, [&] { ++made_default; });
    QPushButton* button = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Definir como visualizador de fotos padrão") button = b;
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(made_default, 1);  // at once, not on saving
    dialog.wrap->setChecked(false);
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    store.q.sync();
    EXPECT_TRUE(store.get_bool("wrap"));
    EXPECT_FALSE(store.q.contains("wrap"));
}

TEST(AboutDialogTest, StatesTheExtensionCountAndTheFiveGroupsInOrder) {
    AboutDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Sobre o Orvane Photos");
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts.append(label->text());
    ASSERT_EQ(orvane::decoders::ALL_EXTS.size(), 145u);
    EXPECT_TRUE(texts.contains("<b>145 extensões de imagem</b> suportadas:"));
    int previous = -1;
    for (const auto& group : orvane::decoders::FRIENDLY_GROUPS) {
        int at = -1;
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].contains(group.name.toHtmlEscaped() + ":</span>")) at = i;
        EXPECT_GT(at, previous) << group.name.toStdString();
        previous = at;
    }
    EXPECT_TRUE(texts.contains("Feito por Brenvik."));
    QStringList buttons;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) buttons.append(b->text());
    EXPECT_EQ(buttons, (QStringList{"Abrir página do programa", "Fechar"}));
}

}  // namespace
