/*
 * Exercises the three dialogs as widgets, reaching straight into their public controls.
 * SettingsDialogTest gives each test a Settings store backed by an ini file in a fresh temporary
 * directory. A test builds a dialog from that store, changes controls, calls apply and reads the
 * stored values back. StyledDialogs applies the Fusion style and the program's style sheet so
 * painted pixels and laid-out geometry can be checked, with expect_apart testing for overlap. The
 * keyword dialog tests drive its entry, list and completer directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include "decoders/format_registry.h"
#include "dialogs/about_dialog.h"
#include "dialogs/keyword_dialog.h"
#include "dialogs/settings_dialog.h"
#include "settings/settings.h"
#include "theme/palette.h"
#include "theme/style_sheet.h"

using orvane::dialogs::AboutDialog;
using orvane::dialogs::KeywordDialog;
using orvane::dialogs::SettingsDialog;
using orvane::viewer::Settings;

namespace {

class SettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString ini() const { return dir.filePath("configuracoes.ini"); }
    QTemporaryDir dir;
    // Members initialise in declaration order, so dir exists before store takes its file path;
    // declaring store first would call filePath on a directory object not yet constructed.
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
    // One store is reused across cases, so each case sets both keys first. Traced: "neon" is no
    // known background, so the default is shown and "escuro" saved, and 300 is held at the 120
    // maximum; 0 and -5 rise to the 1 minimum; an empty string also falls back to the default.
    // apply then writes the corrected values, not the raw ones.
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
    // Combo indexes follow the listed item order: wheel 1 is the choice after "Dar zoom" and saves
    // wheel_zooms false, background 3 is Branco, and tags_target 1 is the .xmp choice.
    dialog.wheel->setCurrentIndex(1);
    dialog.background->setCurrentIndex(3);
    // Each box is flipped from whatever it started at, so the expected values below also reveal
    // each default: upscale and raw_full start off, the rest on.
    for (QCheckBox* box : {dialog.upscale, dialog.checker, dialog.raw_full, dialog.wrap,
                           dialog.single_window, dialog.confirm_delete, dialog.check_updates})
        box->setChecked(!box->isChecked());
    dialog.slide_time->setValue(33);
    dialog.tags_target->setCurrentIndex(1);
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
    EXPECT_EQ(store.get_string("tags_write_to"), "xmp");
}

// Where ratings and keywords go: the two choices, the stored one shown, an unknown value shown
// and saved as the default.
TEST_F(SettingsDialogTest, TagTargetShowsTheStoredChoice) {
    struct Case {
        QVariant stored;
        QString shown, saved;
    };
    for (const Case& c :
         {Case{QVariant(), "no arquivo", "arquivo"}, Case{"xmp", "arquivo .xmp ao lado", "xmp"},
          Case{"arquivo", "no arquivo", "arquivo"}, Case{"nuvem", "no arquivo", "arquivo"}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // An invalid QVariant marks the case with no key at all, so the key is removed through q
        // rather than set to an empty value; "nuvem" checks an unknown stored choice.
        if (c.stored.isValid())
            store.set("tags_write_to", c.stored);
        else
            store.q.remove("tags_write_to");
        SettingsDialog dialog(store, {});
        ASSERT_EQ(dialog.tags_target->count(), 2);
        EXPECT_EQ(dialog.tags_target->itemText(1), "arquivo .xmp ao lado");
        EXPECT_EQ(dialog.tags_target->currentText(), c.shown);
        dialog.apply();
        EXPECT_EQ(store.get_string("tags_write_to"), c.saved);
    }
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
    // The zero-delay timer only fires once exec's event loop runs, so it closes the dialog that
    // exec would otherwise wait on.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // sync makes the file current before the checks. wrap still reads true only because get_bool
    // falls back to its default. contains being false shows that rejecting wrote nothing at all,
    // the earlier button click included.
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
    // Each group's label must sit after the previous group's, so the groups appear in
    // FRIENDLY_GROUPS order. Names are HTML-escaped because the labels hold rich text, and at
    // keeps the last matching label. A group with no label leaves at at -1, which fails the check.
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

// The dialogs as the program shows them: Fusion under the application's style sheet.
class StyledDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The style and sheet are application-wide; TearDown clears only the sheet, so Fusion
        // stays set for any test that runs later.
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        qApp->setStyleSheet(orvane::theme::QSS);
    }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    QTemporaryDir dir;
    Settings store{dir.filePath("configuracoes.ini")};
};

// grab paints the widget into a pixmap, and the centre pixel is read so the fill is measured
// rather than an edge.
QColor centre_colour(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(StyledDialogs, SaveIsPaintedAsThePrimaryButton) {
    SettingsDialog dialog(store, {});
    dialog.show();
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    const QColor save = centre_colour(*box->button(QDialogButtonBox::Ok));
    // Halfway along the cyan to violet gradient, not the grey of a plain button.
    EXPECT_NEAR(save.red(), (0x2b + 0x8b) / 2, 12);
    EXPECT_NEAR(save.green(), (0xd9 + 0x5c) / 2, 12);
    EXPECT_NEAR(save.blue(), (0xfe + 0xf6) / 2, 12);
    EXPECT_EQ(centre_colour(*box->button(QDialogButtonBox::Cancel)),
              QColor(QLatin1String(orvane::theme::SURFACE_2)));
}

// The dialog's content never lies over itself or under the buttons, whatever height it is given.
void expect_apart(QDialog& dialog) {
    auto* body = dialog.findChild<QScrollArea*>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->widget(), nullptr);
    QList<QWidget*> parts;
    // Only visible direct children of the scroll area's inner widget are compared pairwise, since
    // nested widgets lie inside their parents and would always intersect them.
    for (QWidget* child : body->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) parts << child;
    ASSERT_GE(parts.size(), 3);
    for (qsizetype i = 0; i < parts.size(); ++i)
        for (qsizetype j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                << parts[i]->metaObject()->className() << " " << i << " and " << j;
    // Buttons inside the scrolling body are skipped; the rest must lie wholly within the dialog
    // and clear of the body. mapTo turns each button's origin into dialog coordinates, because its
    // own geometry is relative to its parent.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->parentWidget() == body->widget() || body->isAncestorOf(button)) continue;
        const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog.rect().contains(at)) << button->text().toStdString();
        EXPECT_FALSE(body->geometry().intersects(at)) << button->text().toStdString();
    }
}

TEST_F(StyledDialogs, BothDialogsFitTheScreenAndScrollRatherThanOverlap) {
    SettingsDialog settings(store, {});
    AboutDialog about;
    for (QDialog* dialog : {static_cast<QDialog*>(&settings), static_cast<QDialog*>(&about)}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        QCoreApplication::processEvents();
        const QSize available = dialog->screen()->availableGeometry().size();
        EXPECT_LE(dialog->width(), available.width());
        EXPECT_LE(dialog->height(), available.height());
        expect_apart(*dialog);
        // The body shows the dialog's own dark background, not a light one of its own.
        QWidget* viewport = dialog->findChild<QScrollArea*>()->viewport();
        const QImage shot = dialog->grab().toImage();
        // The point is 2 pixels in from the viewport's left and 3 up from its bottom, mapped to
        // dialog coordinates, then multiplied by the device pixel ratio because grab yields an
        // image at that ratio.
        const QPoint corner = viewport->mapTo(dialog, QPoint(2, viewport->height() - 3));
        EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()),
                  QColor(QLatin1String(orvane::theme::SURFACE)));
        // A screen far smaller than the content: the body scrolls, the buttons stay in view.
        dialog->resize(dialog->minimumWidth(), 280);
        QCoreApplication::processEvents();
        EXPECT_LE(dialog->height(), 280);
        expect_apart(*dialog);
    }
}

}  // namespace

namespace {

// The keyword dialog edits a list: entries are trimmed, split at commas and kept once; removal
// takes the selected ones; what is typed but not added counts on "Salvar".
TEST(KeywordDialogTest, EditsTheListAsTyped) {
    KeywordDialog dialog("foto.jpg", {"praia", "sol"}, {"Recife", "praia", "mar"});
    EXPECT_EQ(dialog.windowTitle(), "Palavras-chave — foto.jpg");
    struct Step {
        QString typed;
        QStringList after;
    };
    // The steps run in order on one dialog, so each expected list builds on the last. Traced: "
    // mar " is trimmed and added. "céu, ,praia, Recife" splits at commas, drops the blank piece,
    // skips praia as already present and adds céu and Recife in typed order. An empty entry
    // changes nothing. Each add clears the entry.
    for (const Step& step : {Step{" mar ", {"praia", "sol", "mar"}},
                             Step{"céu, ,praia, Recife", {"praia", "sol", "mar", "céu", "Recife"}},
                             Step{"", {"praia", "sol", "mar", "céu", "Recife"}}}) {
        SCOPED_TRACE(step.typed.toStdString());
        dialog.entry->setText(step.typed);
        dialog.add_entered();
        EXPECT_EQ(dialog.keywords(), step.after);
        EXPECT_TRUE(dialog.entry->text().isEmpty());
    }
    EXPECT_FALSE(dialog.remove_button->isEnabled());
    // Items 0 and 3 are praia and céu, so removing both leaves sol, mar and Recife; the button
    // stays disabled until something is selected.
    dialog.list->item(0)->setSelected(true);
    dialog.list->item(3)->setSelected(true);
    EXPECT_TRUE(dialog.remove_button->isEnabled());
    dialog.remove_button->click();
    EXPECT_EQ(dialog.keywords(), (QStringList{"sol", "mar", "Recife"}));

    // areia is left in the entry without being added; clicking Salvar accepts the dialog and adds
    // it.
    dialog.entry->setText("areia");
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.keywords(), (QStringList{"sol", "mar", "Recife", "areia"}));
}

TEST(KeywordDialogTest, CompletesFromTheSuggestionsInAnyCase) {
    KeywordDialog dialog("foto.jpg", {}, {"Recife", "praia", "Praia Grande"});
    QCompleter* completer = dialog.entry->completer();
    ASSERT_NE(completer, nullptr);
    // setCurrentRow returns false past the last completion, which ends the loop. "prai" matching
    // both praia and Praia Grande shows that matching ignores case, and "cif" finding Recife shows
    // that it also matches inside a word.
    completer->setCompletionPrefix("prai");
    QStringList offered;
    for (int i = 0; completer->setCurrentRow(i); ++i)
        offered.append(completer->currentCompletion());
    EXPECT_EQ(offered, (QStringList{"praia", "Praia Grande"}));
    completer->setCompletionPrefix("cif");  // inside a word
    EXPECT_EQ(completer->completionCount(), 1);
}

}  // namespace
