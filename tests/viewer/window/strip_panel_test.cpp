#include <algorithm>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "support/test_paths.h"
#include "theme/palette.h"
#include "theme/style_sheet.h"
#include "viewer/loading/image_loader.h"
#include "viewer/panels/info_panel.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/panels/value_label.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using orvane::decoders::GpsPosition;
using orvane::testing::fixture;
using orvane::testing::wait_until;
using orvane::testing::WindowTest;
using orvane::viewer::map_url;
using orvane::viewer::RecordPtr;
using orvane::viewer::ThumbStrip;
using orvane::viewer::ViewerRecord;

namespace {

class StripTest : public WindowTest {
  protected:
    // A list of n paths (files need not exist: the strip only lists them) shown at index.
    void list(int n, int index) {
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths.append(QString("/nowhere/img%1.jpg").arg(i, 4, 10, QChar('0')));
        w->state().set_files(paths);
        w->state().set_index(index);
        w->rebuild_strip();
    }
    // Records the order thumbnails are asked in instead of making them.
    void record_requests() {
        w->strip()->set_task_starter([this](const QString& path, int) { started.append(path); });
    }
    QStringList started;
};

TEST_F(StripTest, TwoThousandEntriesRequestTheVisibleRangeAndTwelveMiddleFirst) {
    w->show();
    list(2000, 1000);
    record_requests();
    w->sync_strip();
    ASSERT_TRUE(wait_until([&] { return !started.isEmpty(); }));
    QTest::qWait(120);  // nothing more arrives after the one burst

    const int visible = w->strip()->viewport()->width() / 108 + 1;
    EXPECT_LE(started.size(), visible + 1 + 12);
    EXPECT_GE(started.size(), visible + 12 - 1);
    std::vector<int> rows;
    for (const QString& p : started) rows.push_back(int(w->state().files().indexOf(p)));
    // A contiguous range around the current entry, each path once...
    const auto [lo, hi] = std::minmax_element(rows.begin(), rows.end());
    EXPECT_EQ(*hi - *lo + 1, int(rows.size()));
    EXPECT_LE(*lo, 1000);
    EXPECT_GE(*hi, 1000);
    // ...asked from its middle outwards, the lower row first on a tie.
    const int centre = (*lo + *hi) / 2;
    EXPECT_EQ(rows.front(), centre);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const int before = std::abs(rows[i - 1] - centre), now = std::abs(rows[i] - centre);
        EXPECT_TRUE(before < now || (before == now && rows[i - 1] < rows[i])) << i;
    }
    EXPECT_EQ(w->strip()->requested().size(), started.size());
}

TEST_F(StripTest, AtEitherEndOfTheListTheItemsInViewComeBeforeTheMargin) {
    w->show();
    record_requests();
    for (const int index : {0, 1999, 1000}) {
        started.clear();
        list(2000, index);
        w->sync_strip();  // a new list: asked at once, without waiting for the strip's timer
        ASSERT_FALSE(started.isEmpty()) << index;
        QSet<int> in_view;
        for (int r = 0; r < w->strip()->count(); ++r) {
            if (w->strip()
                    ->visualItemRect(w->strip()->item(r))
                    .intersects(w->strip()->viewport()->rect()))
                in_view.insert(r);
        }
        ASSERT_FALSE(in_view.isEmpty()) << index;
        ASSERT_GT(started.size(), in_view.size()) << index;
        // Every item in view is asked before the margin; an item at the very edge, hit by the
        // strip's probe but not drawn there, may come among them.
        QSet<int> first_asked;
        for (int i = 0; i <= int(in_view.size()); ++i)
            first_asked.insert(int(w->state().files().indexOf(started[i])));
        for (const int r : in_view) EXPECT_TRUE(first_asked.contains(r)) << index << " row " << r;
    }
}

TEST_F(StripTest, NeighboursArePreloadedOnceTheFirstViewOfANewListIsFilled) {
    w->show();
    for (int i = 0; i < 6; ++i) copy("red.png", QString("f%1.png").arg(i), "set");
    record_requests();  // thumbnails are answered by hand below
    w->open_path(folder("set"));
    ASSERT_TRUE(w->strip()->isVisible());
    ASSERT_TRUE(w->strip()->filling());
    // The image on display is decoded at once; its neighbours wait for the strip.
    EXPECT_EQ(w->loader()->load_ids.keys(), QStringList{w->state().files()[0]});
    QImage thumb(192, 144, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    const int gen = w->strip()->generation();
    const QStringList asked = started;
    for (int i = 0; i < asked.size(); ++i) {
        EXPECT_TRUE(w->strip()->filling()) << i;
        // A failed thumbnail counts as an answer too.
        w->strip()->on_thumb(asked[i], i == 1 ? QImage() : thumb, gen);
    }
    EXPECT_FALSE(w->strip()->filling());
    for (const QString& neighbour :
         {w->state().files()[1], w->state().files()[5], w->state().files()[2]})
        EXPECT_TRUE(w->loader()->pending.contains(neighbour) ||
                    w->loader()->cache.contains(neighbour))
            << neighbour.toStdString();
    ASSERT_TRUE(shows(w->state().files()[0]));

    // Thumbnails that never come hold the neighbours back for a bounded time only.
    started.clear();
    w->open_path(folder("set"));  // the same folder as a new list
    ASSERT_TRUE(w->strip()->filling());
    ASSERT_TRUE(
        wait_until([&] { return !w->strip()->filling(); }, orvane::viewer::FILL_WAIT_MS + 3000));
    EXPECT_TRUE(w->loader()->pending.contains(w->state().files()[1]) ||
                w->loader()->cache.contains(w->state().files()[1]));
}

TEST_F(StripTest, AThumbnailIsAskedOncePerGenerationAndAgainAfterARebuild) {
    w->show();
    list(3, 0);
    record_requests();
    w->sync_strip();
    ASSERT_TRUE(wait_until([&] { return started.size() == 3; }));
    const int gen = w->strip()->generation();
    // A failure keeps the placeholder and is not retried while the list stands.
    w->strip()->on_thumb(w->state().files()[1], QImage(), gen);
    w->strip()->request_visible();
    EXPECT_EQ(started.size(), 3);
    // A new list asks every thumbnail again; answers of the old one are dropped.
    w->rebuild_strip();
    EXPECT_EQ(w->strip()->generation(), gen + 1);
    EXPECT_TRUE(w->strip()->requested().isEmpty());
    QImage red(192, 96, QImage::Format_RGB32);
    red.fill(Qt::red);
    w->strip()->on_thumb(w->state().files()[0], red, gen);
    EXPECT_NE(w->strip()->item(0)->icon().pixmap(QSize(96, 72)).toImage().pixelColor(48, 36),
              QColor(Qt::red));
    w->strip()->request_visible();
    EXPECT_EQ(started.size(), 6);
    // A file changed in place is asked again within the generation.
    w->strip()->request_again(w->state().files()[2]);
    EXPECT_EQ(started.size(), 7);
    EXPECT_EQ(started.last(), w->state().files()[2]);
}

TEST_F(StripTest, AThumbnailIsFittedAndCentredInTheBox) {
    list(2, 0);
    QImage wide(192, 96, QImage::Format_RGB32);  // 2:1, so 96 x 48 in the box
    wide.fill(Qt::red);
    w->strip()->on_thumb(w->state().files()[1], wide, w->strip()->generation());
    const QImage icon = w->strip()->item(1)->icon().pixmap(QSize(96, 72)).toImage();
    ASSERT_EQ(icon.size(), QSize(96, 72));
    EXPECT_EQ(icon.pixelColor(48, 11).alpha(), 0);  // above the picture
    EXPECT_EQ(icon.pixelColor(48, 12), QColor(Qt::red));
    EXPECT_EQ(icon.pixelColor(48, 59), QColor(Qt::red));
    EXPECT_EQ(icon.pixelColor(48, 60).alpha(), 0);  // below it
    EXPECT_EQ(icon.pixelColor(0, 36), QColor(Qt::red));
    // An answer for a path no longer listed, or of another generation, changes nothing.
    QImage blue(wide);
    blue.fill(Qt::blue);
    w->strip()->on_thumb(w->state().files()[1], blue, w->strip()->generation() - 1);
    w->strip()->on_thumb("/elsewhere/x.jpg", blue, w->strip()->generation());
    EXPECT_EQ(w->strip()->item(1)->icon().pixmap(QSize(96, 72)).toImage().pixelColor(48, 36),
              QColor(Qt::red));
}

TEST_F(StripTest, WheelScrollsSidewaysAndAsksForTheNewlyVisibleItems) {
    w->show();
    list(300, 0);
    record_requests();
    w->sync_strip();
    ASSERT_TRUE(wait_until([&] { return !started.isEmpty(); }));
    const int before = int(started.size());
    QScrollBar* bar = w->strip()->horizontalScrollBar();
    const int x0 = bar->value();
    for (int notch = 0; notch < 20; ++notch) {
        QWheelEvent wheel(QPointF(50, 40), w->strip()->viewport()->mapToGlobal(QPointF(50, 40)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w->strip()->viewport(), &wheel);
    }
    EXPECT_EQ(bar->value(), x0 + 20 * 120);  // towards the user scrolls right, 120 per notch
    ASSERT_TRUE(wait_until([&] { return started.size() > before; }));
    EXPECT_TRUE(started.contains(w->state().files()[2400 / 108 + 5]));
}

TEST_F(StripTest, TheStripShowsOnlyWithSeveralEntriesAndItsActionOn) {
    w->show();
    list(1, 0);
    w->update_ui_state();
    EXPECT_FALSE(w->strip()->isVisible());
    list(2, 0);
    w->update_ui_state();
    EXPECT_TRUE(w->strip()->isVisible());
    w->actions()->a_thumbs->setChecked(false);
    EXPECT_FALSE(w->strip()->isVisible());
    EXPECT_FALSE(w->settings()->get_bool("show_thumbs"));
    w->actions()->a_info->setChecked(true);
    EXPECT_TRUE(w->info_panel()->isVisible());
    EXPECT_TRUE(w->settings()->get_bool("show_info"));
}

TEST_F(StripTest, TurningTheStripOnCentresTheCurrentEntry) {
    // Off since the last session: the strip has never been shown in this window.
    w->actions()->a_thumbs->setChecked(false);
    w->resize(1200, 800);
    w->show();
    list(300, 220);
    w->update_ui_state();
    w->sync_strip();
    ASSERT_FALSE(w->strip()->isVisible());
    w->actions()->a_thumbs->setChecked(true);
    ASSERT_TRUE(w->strip()->isVisible());
    QTest::qWait(20);
    const QRect current = w->strip()->visualItemRect(w->strip()->item(220));
    EXPECT_NEAR(current.center().x(), w->strip()->viewport()->width() / 2, 108);
}

TEST_F(StripTest, TheSelectedItemsFrameIsWholeAroundAFullBoxThumbnail) {
    qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    qApp->setStyleSheet(orvane::theme::QSS);
    w->resize(1200, 800);
    w->show();
    list(3, 1);
    w->update_ui_state();
    w->sync_strip();
    QPixmap white(96, 72);
    white.fill(Qt::white);
    w->strip()->item(1)->setIcon(QIcon(white));
    QTest::qWait(20);
    const QImage shot = w->strip()->viewport()->grab().toImage();
    const QRect item = w->strip()->visualItemRect(w->strip()->item(1));
    const QColor cyan(QLatin1String(orvane::theme::CYAN));
    const int x = item.center().x();
    const int y = item.center().y();
    // One pixel inside the outer edge on each side: the border, never the thumbnail.
    for (const QPoint at : {QPoint(x, item.top() + 2), QPoint(x, item.bottom() - 2),
                            QPoint(item.left() + 2, y), QPoint(item.right() - 2, y)}) {
        EXPECT_EQ(shot.pixelColor(at * shot.devicePixelRatio()), cyan)
            << at.x() << "," << at.y() << " in " << item.x() << "," << item.y() << " "
            << item.width() << "x" << item.height();
    }
    qApp->setStyleSheet(QString());
}

TEST_F(StripTest, ClickingAnItemGoesThere) {
    w->show();
    const QString a = copy("red.png", "a.png", "two");
    const QString b = copy("blue.jpg", "b.jpg", "two");
    w->open_path(a);
    ASSERT_TRUE(shows(a));
    QTest::qWait(50);
    const QRect second = w->strip()->visualItemRect(w->strip()->item(1));
    QTest::mouseClick(w->strip()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(w->state().index(), 1);
    ASSERT_TRUE(shows(b));
}

TEST_F(StripTest, RealThumbnailsArriveForAFolder) {
    w->show();
    copy("red.png", "a.png", "set");
    copy("blue.jpg", "b.jpg", "set");
    copy("notes.txt", "c.png", "set");  // not an image: keeps its placeholder
    w->open_path(folder("set"));
    const QImage placeholder = w->strip()->placeholder().toImage();
    auto icon_of = [&](int row) {
        return w->strip()
            ->item(row)
            ->icon()
            .pixmap(QSize(96, 72))
            .toImage()
            .convertToFormat(placeholder.format());
    };
    ASSERT_TRUE(wait_until([&] { return icon_of(0) != placeholder && icon_of(1) != placeholder; }));
    QTest::qWait(200);
    EXPECT_EQ(icon_of(2), placeholder);
    EXPECT_EQ(w->strip()->requested().size(), 3);
}

// ---- information panel ----

using InfoPanelTest = WindowTest;

// Texts of the panel's labels and buttons with their object names, in layout order.
QStringList panel_texts(orvane::viewer::InfoPanel* panel) {
    QStringList out;
    for (QObject* child : panel->widget()->children()) {
        if (auto* label = qobject_cast<QLabel*>(child); label && !label->isHidden())
            out.append(label->objectName() + ":" + label->text());
        else if (auto* button = qobject_cast<QPushButton*>(child); button && !button->isHidden())
            out.append("button:" + button->text());
    }
    return out;
}

TEST_F(InfoPanelTest, MapLinkHasSixDecimalsAndAPointInAnyLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Case {
        GpsPosition at;
        QString query;
    };
    for (const Case& c : {Case{{48.85837, 2.294481}, "48.858370,2.294481"},
                          Case{{-33.8688, 151.2093}, "-33.868800,151.209300"},
                          Case{{0.0000004, -0.0000006}, "0.000000,-0.000001"},
                          Case{{-90, 180}, "-90.000000,180.000000"}}) {
        const QUrl url = map_url(c.at);
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.path(), "/maps/search/");
        EXPECT_EQ(url.query(), "api=1&query=" + c.query) << c.query.toStdString();
    }
    QLocale::setDefault(before);
}

TEST_F(InfoPanelTest, APhotoWithPositionShowsItsSectionsTheMapButtonAndTheTime) {
    const QString photo = QDir(folder()).filePath("gps.jpg");
    ASSERT_TRUE(QFile::copy(fixture("library/dated_gps.jpg"), photo));
    w->open_path(photo);
    ASSERT_TRUE(shows(photo));
    ASSERT_TRUE(w->state().current()->ok());
    ASSERT_TRUE(w->state().current()->gps.has_value());
    const QStringList texts = panel_texts(w->info_panel());
    for (const auto& section : w->state().current()->info)
        EXPECT_TRUE(texts.contains("section:" + section.title.toUpper()))
            << section.title.toStdString();
    EXPECT_TRUE(texts.contains("section:ARQUIVO"));
    EXPECT_TRUE(texts.contains("button:  Ver no mapa"));
    EXPECT_TRUE(texts.contains(QString("key:Aberta em %1 ms").arg(w->state().current()->load_ms)));
    // Values can be selected with the mouse; no value is read as markup.
    for (QLabel* value : w->info_panel()->widget()->findChildren<QLabel*>("value")) {
        EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(value->textFormat(), Qt::PlainText);
    }
}

TEST_F(InfoPanelTest, ARecordWithoutSectionsShowsTheFileNameAndNoTime) {
    auto failed = std::make_shared<ViewerRecord>();
    failed->path = "/somewhere/<img src=x>.jpg";  // markup in a name is shown as text
    failed->error = "arquivo corrompido";
    w->fill_info(failed);
    EXPECT_EQ(panel_texts(w->info_panel()),
              (QStringList{"section:ARQUIVO", "key:Nome", "value:<img src=x>.jpg"}));
    // Filling again replaces everything; nothing leaves an empty panel.
    w->fill_info(nullptr);
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel_texts(w->info_panel()).isEmpty());
    EXPECT_EQ(w->info_panel()->info_layout()->count(), 1);  // the stretch
}

TEST_F(InfoPanelTest, LongValuesWithoutSpacesWrapInsideThePanelAndTheMapButtonStaysInside) {
    const QString name =
        QString("IMG_") + QString("20240517T101530_Tiradentes_Centro").repeated(4) + ".jpg";
    const QString folder_path = "/home/ana/" + QString("Viagem_Minas_Gerais_2024").repeated(5);
    auto record = std::make_shared<ViewerRecord>();
    record->path = folder_path + "/" + name;
    record->load_ms = 12;
    record->info = {{"Arquivo", {{"Nome", name}, {"Pasta", folder_path}, {"Tamanho", "1,2 MB"}}},
                    {"Câmera", {{"Modelo", "Canon EOS 5D Mark IV com lente zoom"}}}};
    record->gps = GpsPosition{-21.1357, -44.2614};
    w->resize(1200, 800);
    w->actions()->a_info->setChecked(true);
    w->show();
    w->fill_info(record);
    QTest::qWait(50);

    QWidget* body = w->info_panel()->widget();
    ASSERT_LE(body->width(), w->info_panel()->viewport()->width());
    const QRect inside = body->contentsRect().marginsRemoved(body->layout()->contentsMargins());
    const QList<orvane::viewer::ValueLabel*> values =
        body->findChildren<orvane::viewer::ValueLabel*>();
    ASSERT_EQ(values.size(), 4);
    for (orvane::viewer::ValueLabel* value : values) {
        EXPECT_TRUE(inside.contains(value->geometry())) << value->value().toStdString();
        // The label is tall enough for every line its text wraps to.
        EXPECT_GE(value->height(), value->heightForWidth(value->width()));
    }
    QPushButton* map = body->findChild<QPushButton*>();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(inside.contains(map->geometry()));
    EXPECT_GE(map->width(), map->sizeHint().width());
    // What is copied is the value as the file holds it, whatever the wrapping inserted.
    EXPECT_EQ(values[0]->copied_text(), name);
    values[0]->setSelection(0, 15);  // eight characters and the seven marks between them
    EXPECT_EQ(values[0]->copied_text(), name.left(4) + "2024");
}

TEST(Breakable, LongRunsGetBreakMarksBetweenWholeCharacters) {
    struct Case {
        QString text;
        QString expected;  // "|" stands for a break mark
    };
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");
    const Case cases[] = {
        {"Canon EOS 5D", "Canon EOS 5D"},  // short words wrap at spaces only
        {"abcde", "abcde"},
        {"abcdefgh xy", "a|b|c|d|e|f|g|h xy"},
        {family + family + family + "abcde", family + "|" + family + "|" + family + "|a|b|c|d|e"},
        {"", ""},
    };
    for (const Case& c : cases) {
        QString expected = c.expected;
        expected.replace("|", QChar(0x200B));
        EXPECT_EQ(orvane::viewer::breakable(c.text, 5), expected) << c.text.toStdString();
    }
}

}  // namespace
