/*
 * Tests for suggested_photo_folders and PhotoSourcesDialog. SourcesTest points HOME at a tree
 * under photo_root of a temporary folder and XDG_CONFIG_HOME inside that tree, and passes empty
 * values for three other variables, so only folders the test creates can be suggested. SetUp
 * creates four of those folders. The tests check the order and ticks of the suggestions, how
 * stored sources merge with them, what browsing accepts or refuses, and what confirm and cancel
 * emit.
 */
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gallery/photo_sources_dialog.h"
#include "gallery/suggested_photo_folders.h"
#include "gallery_test_support.h"
#include "library/path_forms.h"
#include "support/env_guard.h"

namespace orvane::gallery {
namespace {

using testing::EnvGuard;

// The status text the dialog is expected to show when a chosen folder is refused.
const QString REFUSED = QStringLiteral(
    "Escolha uma pasta de fotos. Unidades inteiras e pastas de programas não são aceitas.");

// A home folder of its own, with the desktop's folder names unset so that Qt falls back to
// ~/Pictures, ~/Desktop and ~/Downloads.
class SourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"Pictures", "Imagens", "Desktop", "Downloads"})
            QDir().mkpath(home(name));
    }
    QString home(const QString& sub = {}) const {
        // Same base as the HOME guard, so the standard locations resolve under it.
        const QString base = library::photo_root(root.path()) + QStringLiteral("/home");
        return sub.isEmpty() ? base : base + QLatin1Char('/') + sub;
    }
    // (text, ticked) of every row.
    static QList<QPair<QString, bool>> rows(const PhotoSourcesDialog& dialog) {
        // Pairs of (text, ticked) in list order, which tests can compare with a literal list.
        QList<QPair<QString, bool>> result;
        for (int i = 0; i < dialog.list->count(); ++i)
            result.append(
                {dialog.list->item(i)->text(), dialog.list->item(i)->checkState() == Qt::Checked});
        return result;
    }

    QTemporaryDir root;
    // The guards are declared after root, and members are built in declaration order, so
    // root.path() is already valid here. Moving a guard above root would break that.
    EnvGuard home_guard{"HOME", (library::photo_root(root.path()) + "/home").toUtf8()};
    EnvGuard config_guard{"XDG_CONFIG_HOME", (root.path() + "/home/.config").toUtf8()};
    EnvGuard drive_guard{"OneDrive", QByteArray()};
    EnvGuard consumer_guard{"OneDriveConsumer", QByteArray()};
    EnvGuard commercial_guard{"OneDriveCommercial", QByteArray()};
};

TEST_F(SourcesTest, SuggestionsInOrderOnceEachWithTheirTicks) {
    // Pictures is both the pictures location and a named candidate, and is listed once. The
    // picture folders come ticked; Desktop and Downloads come unticked.
    const QList<SuggestedFolder> folders = suggested_photo_folders();
    QList<QPair<QString, bool>> got;
    for (const SuggestedFolder& folder : folders) got.append({folder.path, folder.checked});
    // The pictures location is ~/Pictures: listed once. "Fotos" does not exist: left out.
    const QList<QPair<QString, bool>> expected{{home("Pictures"), true},
                                               {home("Imagens"), true},
                                               {home("Desktop"), false},
                                               {home("Downloads"), false}};
    EXPECT_EQ(got, expected);
}

TEST_F(SourcesTest, OneDriveFoldersAreSuggestedWhenSet) {
    QDir().mkpath(home("OneDrive/Fotos"));
    // This guard overrides the fixture's empty value with a real folder. Its Fotos folder is
    // expected at index 2, right after the two ticked picture folders. An empty value adds
    // nothing.
    EnvGuard drive("OneDrive", home("OneDrive").toUtf8());
    EnvGuard empty("OneDriveCommercial", QByteArray(""));
    QStringList paths;
    for (const SuggestedFolder& folder : suggested_photo_folders()) paths << folder.path;
    EXPECT_EQ(paths.indexOf(home("OneDrive/Fotos")), 2) << paths.join(',').toStdString();
}

TEST_F(SourcesTest, WithoutStoredSourcesTheSuggestionsAreTicked) {
    // Without stored sources, every suggestion keeps its own tick, confirm starts enabled, and the
    // dialog is window-modal.
    PhotoSourcesDialog dialog({});
    const QList<QPair<QString, bool>> expected{{home("Pictures"), true},
                                               {home("Imagens"), true},
                                               {home("Desktop"), false},
                                               {home("Downloads"), false}};
    EXPECT_EQ(rows(dialog), expected);
    EXPECT_TRUE(dialog.confirm_button->isEnabled());
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
}

TEST_F(SourcesTest, StoredSourcesComeFirstAndSuggestionsAreUnticked) {
    QDir().mkpath(home("Fotos antigas"));
    // Stored sources come first, ticked, in the given order. Imagens is not listed a second time
    // among the suggestions, the suggestions follow unticked, and "/" is dropped.
    PhotoSourcesDialog dialog({home("Fotos antigas"), home("Imagens"), QStringLiteral("/")});
    const QList<QPair<QString, bool>> expected{{home("Fotos antigas"), true},
                                               {home("Imagens"), true},
                                               {home("Pictures"), false},
                                               {home("Desktop"), false},
                                               {home("Downloads"), false}};
    EXPECT_EQ(rows(dialog), expected) << "the drive root is not offered again";
}

TEST_F(SourcesTest, BrowsingAddsTicksOrRefuses) {
    PhotoSourcesDialog dialog({});
    QString chosen;
    // The stub stands in for the folder chooser, so browse() takes whatever chosen holds.
    dialog.choose_folder = [&] { return chosen; };
    const int before = dialog.list->count();

    chosen = QStringLiteral("/");
    dialog.browse();
    EXPECT_EQ(dialog.status->text(), REFUSED);
    EXPECT_EQ(dialog.list->count(), before);

    // Desktop is row 2 of the suggestions, so choosing it ticks that row instead of adding it.
    chosen = home("Desktop");  // listed, unticked: ticked, not added again
    dialog.browse();
    EXPECT_EQ(dialog.list->count(), before);
    EXPECT_EQ(dialog.list->item(2)->checkState(), Qt::Checked);

    QDir().mkpath(home("Viagens"));
    // The path with ".." and a trailing slash is reduced to home("Viagens"), used both as text and
    // as tooltip, and added at the end.
    chosen = home("Viagens/../Viagens/");
    dialog.browse();
    ASSERT_EQ(dialog.list->count(), before + 1);
    EXPECT_EQ(dialog.list->item(before)->text(), home("Viagens"));
    EXPECT_EQ(dialog.list->item(before)->toolTip(), home("Viagens"));

    chosen.clear();  // the chooser was cancelled
    dialog.browse();
    EXPECT_EQ(dialog.list->count(), before + 1);
}

TEST_F(SourcesTest, ConfirmEmitsTheTickedPathsAndCancelNothing) {
    PhotoSourcesDialog dialog({});
    QSignalSpy chosen(&dialog, &PhotoSourcesDialog::sourcesChosen);
    // Unticking row 0 and ticking row 3 leaves Imagens and Downloads, returned in list order.
    dialog.list->item(0)->setCheckState(Qt::Unchecked);
    dialog.list->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.selected_paths(), (QStringList{home("Imagens"), home("Downloads")}));

    // With every row unticked, confirm is disabled and a direct confirm() emits nothing.
    for (int i = 0; i < dialog.list->count(); ++i)
        dialog.list->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dialog.confirm_button->isEnabled());
    dialog.confirm();
    EXPECT_EQ(chosen.count(), 0);

    dialog.list->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog.confirm_button->isEnabled());
    // The dialog is shown before each click so the button can finish it. Cancel leaves result()
    // Rejected with no signal. Confirm emits the one ticked path once and leaves result()
    // Accepted.
    dialog.show();
    dialog.cancel_button->click();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.show();
    dialog.confirm_button->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toStringList(), QStringList{home("Imagens")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace orvane::gallery
