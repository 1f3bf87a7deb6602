/*
 * Tests for how a photo card and the collection header are drawn, and the text they show: the
 * card's subtitle and shortened name, its colours in each view state, the rating stars, a
 * thumbnail clipped to rounded corners at two pixel ratios, and the header's total text, gradient
 * and click signal. CardTest builds a GalleryModel over a temporary folder and gives it a maker
 * that returns an empty image, so no thumbnail is ever decoded. paint() renders row 0 through
 * PhotoCardDelegate into a black image, and the tests read single pixels from it. give_icon puts a
 * picture straight into the model's icon cache, so painting finds a thumbnail without the maker.
 * Each test that paints calls replace first, because paint() always draws index(0).
 */
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "gallery/collection_hero.h"
#include "gallery/gallery_model.h"
#include "gallery/photo_card_delegate.h"
#include "gallery_test_support.h"

namespace orvane::gallery {
namespace {

using testing::row_of;

class CardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model = std::make_unique<GalleryModel>(dir.filePath(QStringLiteral("miniaturas")));
        // The model's pool is drained before its maker is swapped, so work the constructor queued
        // never runs next to the test.
        model->pool->waitForDone();
        // The maker returns a null image for every request, so a card without a given icon always
        // shows its placeholder.
        model->maker = [](const QString&, int) { return QImage(); };
        // The card is 236 x 184 inside the 244 x 192 cell that paint() uses, 8 pixels smaller each
        // way.
        model->card_size = QSize(236, 184);
    }
    // The card of row 0 painted in a 244 x 192 cell.
    QImage paint(QStyle::State state, qreal ratio = 1.0) {
        // At ratio 2 the image holds 488 x 384 pixels while the painter still works in 244 x 192
        // logical units. The black fill tells unpainted pixels apart from any card colour.
        QImage image(QSize(244, 192) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 244, 192);
        option.state = state;
        // The delegate is built over the model for each call and reads the card's state only from
        // option.state.
        PhotoCardDelegate(model.get()).paint(&painter, option, model->index(0));
        painter.end();
        return image;
    }
    void give_icon(const QImage& picture) {
        // The key is the one the model itself looks up, so the painted card finds this icon as if
        // it had been made.
        model->icons.put(GalleryModel::key_of(model->rows[0]).text(),
                         QIcon(QPixmap::fromImage(picture)));
    }

    QTemporaryDir dir;
    std::unique_ptr<GalleryModel> model;
};

// 2516582 bytes / 1048576 = 2.39999..., printed as 2.4 MiB. The extension is upper-cased from the
// path, and the third argument of row_of adds the favourite part. A size of zero still gets one
// decimal.
TEST_F(CardTest, SubtitleAndNameOfACard) {
    QVariantMap favourite = row_of(QStringLiteral("/fotos/praia.jpg"), 2516582, true);
    EXPECT_EQ(PhotoCardDelegate::subtitle(favourite), QStringLiteral("JPG · 2.4 MiB · Favorita"));
    EXPECT_EQ(PhotoCardDelegate::subtitle(row_of(QStringLiteral("/f/a.webp"), 0)),
              QStringLiteral("WEBP · 0.0 B"));

    const QString long_name =
        QStringLiteral("IMG_20240101_ferias_na_praia_com_a_familia_toda_reunida_final_v3.jpg");
    // The long name is shortened in the middle: its start and its extension stay, with an ellipsis
    // between them. The test expects it to fit 216 pixels of the 236-pixel card, 20 fewer. A short
    // name comes back unchanged.
    const QString shown =
        PhotoCardDelegate::display_name(row_of(QStringLiteral("/f/") + long_name), 236);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("IMG_"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("v3.jpg"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(inter_font(10, QFont::DemiBold)).horizontalAdvance(shown), 216);
    EXPECT_EQ(PhotoCardDelegate::display_name(row_of(QStringLiteral("/f/a.jpg")), 236),
              QStringLiteral("a.jpg"));
}

TEST_F(CardTest, ColoursByState) {
    model->replace({row_of(dir.filePath(QStringLiteral("a.jpg")))});
    // A point of the card outside picture and texts, and a point on its top edge.
    const QPoint fill(233, 165);
    // Hover and selection share one fill colour but differ on the edge. The badge point takes the
    // tick's colour only when the card is selected; otherwise it shows the placeholder beneath.
    const QPoint edge(120, 3);
    // Inside the tick that marks a selected card, on the picture's top left corner.
    const QPoint badge(25, 18);
    const struct {
        QStyle::State state;
        const char* fill;
        const char* edge;
        const char* badge;
    } cases[] = {
        {QStyle::State_None, "#102035", "#102035", "#172c40"},
        // the 1-pixel line spans two rows
        {QStyle::State_MouseOver, "#173048", "#1e3a53", "#172c40"},
        {QStyle::State_Selected, "#173048", "#2bd9fe", "#2bd9fe"},
    };
    for (const auto& c : cases) {
        // Each state gets a freshly painted image, so no colour carries over from the case before.
        const QImage image = paint(c.state);
        EXPECT_EQ(image.pixelColor(fill).name().toStdString(), c.fill);
        EXPECT_EQ(image.pixelColor(edge).name().toStdString(), c.edge);
        EXPECT_EQ(image.pixelColor(badge).name().toStdString(), c.badge);
        // Without a thumbnail the picture area shows the placeholder colour.
        EXPECT_EQ(image.pixelColor(60, 60).name(), QStringLiteral("#172c40"));
    }
}

TEST_F(CardTest, StarsOfTheRatingAndTheRejectedMark) {
    // The centre of each star, counted from the right end of the subtitle's line.
    const auto star = [](int from_right) { return QPoint(222 - 11 * from_right, 172); };
    // star(i) puts star i at x = 222 - 11 * i, from 222 down to 178, all on y 172. Rating 3 lights
    // the stars at 222, 211 and 200. Rating -1 lights none and instead adds the rejected part to
    // the subtitle. The row's size prints as 1000.0 B, which is below 1024.
    const struct {
        int rating;
        int stars;
        const char* subtitle;
    } cases[] = {
        {0, 0, "JPG · 1000.0 B"},
        {3, 3, "JPG · 1000.0 B"},
        {5, 5, "JPG · 1000.0 B"},
        {-1, 0, "JPG · 1000.0 B · Rejeitada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        QVariantMap row = row_of(dir.filePath(QStringLiteral("a.jpg")));
        row.insert(QStringLiteral("rating"), c.rating);
        EXPECT_EQ(PhotoCardDelegate::subtitle(row), QString::fromUtf8(c.subtitle));
        // The rating is set before replace, because paint() reads row 0 from the model and not
        // from this local map.
        model->replace({row});
        const QImage image = paint(QStyle::State_None);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(image.pixelColor(star(i)).name() == QStringLiteral("#2bd9fe"), i < c.stars)
                << "star " << i;
    }
}

TEST_F(CardTest, ThumbnailCoversTheAreaWithRoundedCorners) {
    model->replace({row_of(dir.filePath(QStringLiteral("a.jpg")))});
    // A 200 x 100 picture has a different shape from the picture area. The checks expect red near
    // both far corners of the area, so it is scaled to cover the area, not fitted inside it.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    give_icon(picture);
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = paint(QStyle::State_None, ratio);
        // at() scales a logical point by the ratio: at ratio 2, point (20, 20) reads pixel (40,
        // 40).
        const auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
        // Picture area: x 8..230, y 8..141 (card 3..238 x 3..186).
        EXPECT_EQ(at(20, 20).name(), QStringLiteral("#ff0000")) << ratio;
        // (228, 139) lies just inside the bottom right of the area, while (8, 8) is its own
        // corner, cut away by the rounding.
        EXPECT_EQ(at(228, 139).name(), QStringLiteral("#ff0000")) << ratio;
        EXPECT_NE(at(8, 8).name(), QStringLiteral("#ff0000")) << "corner clipped at " << ratio;
        EXPECT_EQ(at(120, 150).name(), QStringLiteral("#102035")) << "nothing below the area";
    }
}

// Zero gets an invitation instead of a count. Any other total is grouped by commas, and 1 keeps
// the plural word.
TEST(Hero, TotalText) {
    const struct {
        qint64 total;
        const char* text;
    } cases[] = {{0, "Adicione uma pasta e comece sua coleção"},
                 {1, "1 imagens para redescobrir"},
                 {1234, "1,234 imagens para redescobrir"},
                 {12345, "12,345 imagens para redescobrir"}};
    for (const auto& c : cases)
        EXPECT_EQ(CollectionHero::total_text(c.total).toStdString(), c.text);
}

// An 800 x 180 header over a red 400 x 300 cover. The gradient starts close to #07111f: the three
// channel differences at (24, 3) must add up to 6 or less. At (780, 170) the red cover must show
// through.
TEST(Hero, GradientOverTheCoverAndClicks) {
    CollectionHero hero;
    hero.resize(800, 180);
    QImage cover(400, 300, QImage::Format_RGB32);
    cover.fill(Qt::red);
    hero.image = cover;
    const QImage shot = hero.grab().toImage();
    const QColor start = shot.pixelColor(24, 3);
    const QColor bg(QStringLiteral("#07111f"));
    EXPECT_LE(std::abs(start.red() - bg.red()) + std::abs(start.green() - bg.green()) +
                  std::abs(start.blue() - bg.blue()),
              6)
        << "nearly opaque at the start: " << start.name().toStdString();
    // The pixel at (0, 0) must differ from (30, 6) because the rounded corner leaves (0, 0)
    // outside the painted shape.
    EXPECT_GT(shot.pixelColor(780, 170).red(), 180) << "the cover shows at the far end";
    EXPECT_NE(shot.pixelColor(0, 0).name(), shot.pixelColor(30, 6).name()) << "rounded corner";

    // A right click must not emit clicked; a left click at the same point emits it once.
    QSignalSpy clicked(&hero, &CollectionHero::clicked);
    QTest::mouseClick(&hero, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&hero, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
}  // namespace orvane::gallery
