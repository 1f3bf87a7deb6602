/*
 * Tests the window's rating and keyword tagging on a copy of a tagged JPEG fixture, which starts
 * with 2 stars and the keywords praia and sol. Ratings come from Alt shortcuts or clicks on the
 * info panel's stars, keywords from the keyword dialog. After each change the test reads the tags
 * back from the file through the codec module and checks the panel, the toast and the record's
 * file stamp. Other cases write a .xmp sidecar instead of the photo, and refuse to write a file
 * whose modification time changed after it was opened.
 */
#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "base/file_stamp.h"
#include "decoders/codec_module.h"
#include "dialogs/keyword_dialog.h"
#include "saving_support.h"
#include "settings/settings.h"
#include "support/test_paths.h"
#include "viewer/panels/info_panel.h"
#include "viewer/panels/rating_stars.h"
#include "viewer/panels/tags_block.h"
#include "viewer/tagging/photo_tagging.h"
#include "viewer/window/toast.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using namespace orvane::testing;
using namespace orvane::viewer;

namespace {

class TagWindow : public WindowTest {
  protected:
    QString open_tagged(const QString& name = "foto.jpg") {
        const QString path = QDir(folder("tags")).filePath(name);
        // Owner read and write, so the copy can be tagged.
        QFile::copy(fixture("tags/tagged.jpg"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Shown so that its panels can become visible and receive keys.
        w->show();
        w->open_path(path);
        EXPECT_TRUE(shows(path));
        EXPECT_TRUE(w->state().current() && w->state().current()->ok());
        return path;
    }
    orvane::decoders::StoredTags stored(const QString& path) {
        // Reads the tags from the file on disk, not from the window's state.
        return orvane::decoders::codec_module().stored_tags(path);
    }
};

// No two actions of the window answer the same key, and each rating key belongs to its action.
TEST_F(TagWindow, RatingKeysCollideWithNoOtherKey) {
    std::map<QString, QStringList> owners;
    // Every shortcut of every action of the window, keyed by its portable text, collects the texts
    // of the actions that use it.
    for (QAction* action : w->QWidget::actions())
        for (const QKeySequence& key : action->shortcuts())
            owners[key.toString(QKeySequence::PortableText)].append(action->text());
    for (const auto& [key, actions] : owners)
        EXPECT_EQ(actions.size(), 1)
            << key.toStdString() << ": " << actions.join(", ").toStdString();
    PhotoTagging& tagging = *w->tagging();
    // a_rate holds one action for each rating from 0 to 5, which must own Alt+0 to Alt+5.
    for (int stars = 0; stars <= 5; ++stars)
        EXPECT_EQ(owners[QString("Alt+%1").arg(stars)],
                  QStringList{tagging.a_rate[size_t(stars)]->text()});
    EXPECT_EQ(owners["Alt+X"], QStringList{"Rejeitar"});
    EXPECT_EQ(owners["Ctrl+K"], QStringList{"Palavras-chave…"});
}

// The keys write the rating into the file at once; the panel's stars and the toast follow, and
// the record keeps the file's new stamp, so that a later save into the file is not refused.
TEST_F(TagWindow, KeysWriteTheRatingIntoTheFile) {
    const QString path = open_tagged();
    w->actions()->a_info->setChecked(true);
    ASSERT_NE(w->info_panel()->tags_block(), nullptr);
    ASSERT_TRUE(wait_until([&] { return w->info_panel()->tags_block()->isVisible(); }));
    EXPECT_EQ(w->info_panel()->tags_block()->stars()->rating(), 2);
    EXPECT_EQ(w->info_panel()->tags_block()->keywords_text(), "praia, sol");
    struct Key {
        Qt::Key key;
        int rating;
        const char* toast;
    };
    for (const Key& k :
         {Key{Qt::Key_3, 3, "Classificação: 3 estrelas"}, Key{Qt::Key_X, -1, "Rejeitada"},
          Key{Qt::Key_1, 1, "Classificação: 1 estrela"}, Key{Qt::Key_0, 0, "Sem classificação"}}) {
        SCOPED_TRACE(k.toast);
        QTest::keyClick(w.get(), k.key, Qt::AltModifier);
        EXPECT_EQ(stored(path).rating, k.rating);
        EXPECT_EQ(w->info_panel()->tags_block()->stars()->rating(), k.rating);
        EXPECT_EQ(w->toast()->text(), k.toast);
        // After each write the record's stamp equals the file's, so the window does not take its
        // own write for a change by another program.
        EXPECT_EQ(w->state().current()->source_stamp, orvane::app::file_stamp(path));
    }
    // With the default setting, nothing is written beside the photo.
    EXPECT_FALSE(QFile::exists(path + ".xmp"));
}

TEST_F(TagWindow, TheSidecarSettingLeavesThePhotoAlone) {
    w->settings()->set("tags_write_to", "xmp");
    const QString path = open_tagged();
    const QByteArray before = read_bytes(path);
    QTest::keyClick(w.get(), Qt::Key_5, Qt::AltModifier);
    // The photo keeps its bytes; the rating is read back from path + ".xmp".
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(stored(path).rating, 5);
    EXPECT_EQ(stored(path).sidecar, path + ".xmp");
    EXPECT_EQ(w->toast()->text(), "Classificação: 5 estrelas (arquivo .xmp ao lado)");
}

// A star clicked in the panel rates the photo; the star of the rating shown clears it.
TEST_F(TagWindow, TheStarsOfThePanelRateThePhoto) {
    const QString path = open_tagged();
    w->actions()->a_info->setChecked(true);
    ASSERT_TRUE(wait_until([&] {
        return w->info_panel()->tags_block() && w->info_panel()->tags_block()->isVisible();
    }));
    RatingStars* stars = w->info_panel()->tags_block()->stars();
    const auto x_of = [&](int rating) {
        // Scans left to right for the first x that maps to 4 stars.
        for (int x = 0; x < stars->width(); ++x)
            if (stars->rating_at(x) == rating) return x;
        return -1;
    };
    const int four = x_of(4);
    ASSERT_GE(four, 0);
    QTest::mouseClick(stars, Qt::LeftButton, {}, QPoint(four, stars->height() / 2));
    EXPECT_EQ(stored(path).rating, 4);
    EXPECT_EQ(stars->rating(), 4);
    // A second click on the star of the current rating clears it to 0.
    QTest::mouseClick(stars, Qt::LeftButton, {}, QPoint(four, stars->height() / 2));
    EXPECT_EQ(stored(path).rating, 0);
}

// A file another program changed after it was opened is not written: a warning says why.
TEST_F(TagWindow, AFileChangedSinceItWasOpenedIsNotWritten) {
    const QString path = open_tagged();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moving only the modification time back 60 s is enough for the window to refuse the write.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    file.close();
    const QByteArray before = read_bytes(path);
    NextBox seen;
    QTest::keyClick(w.get(), Qt::Key_4, Qt::AltModifier);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Classificação");
    EXPECT_EQ(
        seen.text,
        "Não foi possível gravar:\no arquivo mudou no disco depois de aberto. Abra-o de novo.");
    EXPECT_EQ(read_bytes(path), before);
    // The file keeps its original rating of 2.
    EXPECT_EQ(stored(path).rating, 2);
}

// The keyword dialog starts from the photo's keywords; what it gives is written.
TEST_F(TagWindow, TheKeywordDialogWritesTheKeywords) {
    const QString path = open_tagged();
    bool seen = false;
    // The zero timer fires once the dialog's own event loop runs, while trigger() below is still
    // blocked inside it.
    QTimer::singleShot(0, w.get(), [&] {
        auto* dialog =
            qobject_cast<orvane::dialogs::KeywordDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Not open yet: the test fails below rather than hanging.
            return;
        }
        seen = true;
        EXPECT_EQ(dialog->keywords(), (QStringList{"praia", "sol"}));
        // Removes the second keyword, sol; the entry "mar, Recife" then adds two keywords after
        // praia.
        dialog->list->item(1)->setSelected(true);
        dialog->remove_selected();
        dialog->entry->setText("mar, Recife");
        dialog->add_entered();
        dialog->accept();
    });
    w->tagging()->a_keywords->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(stored(path).keywords, (QStringList{"praia", "mar", "Recife"}));
    EXPECT_EQ(w->toast()->text(), "Palavras-chave gravadas");
}

}  // namespace
