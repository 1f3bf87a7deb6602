// The filter bar's panel of ratings, keywords, cameras and lenses, over a catalogue of photos
// tagged the way the common photo managers tag them.
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>

#include "gallery/filter_bar.h"
#include "gallery/tag_filters.h"
#include "gallery_fixture.h"
#include "gallery_test_support.h"
#include "support/test_paths.h"

namespace orvane::testing {
namespace {

QStringList box_values(const QComboBox* box) {
    QStringList values;
    // Starts at item 1: the camera box has 3 items but 2 values, so item 0 carries no catalogue
    // value.
    for (int i = 1; i < box->count(); ++i) values << box->itemData(i).toString();
    return values;
}

class TagFiltersTest : public GalleryTest {
  protected:
    void put_tagged_photos() {
        const QDir pictures(home(QStringLiteral("Pictures")));
        QDir().mkpath(pictures.path());
        // The darktable photo comes with its .xmp sidecar, so the catalogue sees two photos (total
        // 2).
        for (const char* name : {"darktable.jpg", "darktable.jpg.xmp", "digikam.jpg"}) {
            ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("library/tags/") + name),
                                    pictures.filePath(name)));
        }
        catalogue({QStringLiteral("Pictures")});
    }
};

TEST_F(TagFiltersTest, TheCataloguesValuesAreOfferedAndChoicesFilterThePage) {
    put_tagged_photos();
    open_gallery();
    gallery::TagFilters& tags = *g->filters->tags;
    // The boxes are filled after the gallery opens, so the test waits for them.
    ASSERT_TRUE(wait_for([&] { return tags.camera->count() == 3; }));
    EXPECT_EQ(box_values(tags.camera).size(), 2);
    EXPECT_TRUE(box_values(tags.camera).contains(QStringLiteral("NIKON D750")));
    EXPECT_EQ(box_values(tags.lens), QStringList{QStringLiteral("RF24-105mm F4 L IS USM")});
    const auto* offered = qobject_cast<QStringListModel*>(tags.keywords->completer()->model());
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->stringList().size(), 6);
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->total, 2);

    struct Step {
        const char* what;
        std::function<void()> choose;
        qint64 total;
    };
    const Step steps[] = {
        {"camera", [&] { tags.camera->setCurrentIndex(tags.camera->findData("NIKON D750")); }, 1},
        {"no camera", [&] { tags.camera->setCurrentIndex(0); }, 2},
        {"3 stars or more", [&] { tags.rating->setCurrentIndex(3); }, 1},
        {"no rating", [&] { tags.rating->setCurrentIndex(0); }, 2},
        {"rejected", [&] { tags.rejected->setChecked(true); }, 0},
        {"not rejected", [&] { tags.rejected->setChecked(false); }, 2},
        {"keywords, any of", [&] { tags.keywords->setText(QStringLiteral(" Lisboa, ana ")); }, 2},
        {"one keyword", [&] { tags.keywords->setText(QStringLiteral("praia")); }, 1},
        {"lens", [&] { tags.lens->setCurrentIndex(1); }, 1},
        {"ISO from 1000", [&] { tags.iso_min->setValue(1000); }, 0},
    };
    // Each step stops the filter timer and loads directly, so the page reflects exactly that step.
    // The choices add up: the keyword "praia" stays in force through the lens and ISO steps.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.choose();
        g->filters->filter_timer.stop();
        g->load();
        ASSERT_TRUE(settled());
        EXPECT_EQ(g->total, step.total);
    }
    library::QueryOptions options;
    QString problem;
    // The options now hold the last keyword and ISO choices, read back from the widgets.
    ASSERT_TRUE(g->filters->options(0, options, problem));
    EXPECT_EQ(options.keywords, QStringList{QStringLiteral("praia")});
    EXPECT_EQ(options.iso_min, 1000);

    // A reversed range is refused with its reason; "Limpar filtros" empties every tag filter.
    tags.iso_max->setValue(200);
    // iso_max 200 against iso_min 1000 is refused with its reason, and the options are not used.
    EXPECT_FALSE(g->filters->options(0, options, problem));
    EXPECT_EQ(problem, QStringLiteral("O ISO mínimo deve ser menor ou igual ao máximo."));
    g->filters->clear_filters();
    ASSERT_TRUE(g->filters->options(0, options, problem));
    EXPECT_TRUE(options.keywords.isEmpty());
    EXPECT_EQ(options.lens, QString());
    // A sum of zero is the expected result once clear_filters has reset both ISO limits.
    EXPECT_EQ(options.iso_min + options.iso_max, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->total, 2);
}

TEST_F(TagFiltersTest, TheCompleterTakesTheLastKeywordOnly) {
    // A TagFilters on its own, without a gallery. Only the third list of set_values is filled, and
    // it is what the completer offers.
    gallery::TagFilters tags;
    tags.set_values(
        {}, {}, {QStringLiteral("praia"), QStringLiteral("Porto"), QStringLiteral("pôr do sol")});
    tags.keywords->setText(QStringLiteral("viagem, po"));
    QCompleter* completer = tags.keywords->completer();
    // splitPath yields the keyword being typed, "po", without "viagem, " before it.
    completer->setCompletionPrefix(completer->splitPath(tags.keywords->text()).first());
    // Only "Porto" starts with "po" (any case; "pôr" has another letter), and choosing it keeps
    // the keyword typed before it.
    QStringList found;
    // setCurrentRow returns false past the last match, which ends the loop.
    for (int row = 0; completer->setCurrentRow(row); ++row) found << completer->currentCompletion();
    EXPECT_EQ(found, QStringList{QStringLiteral("viagem, Porto")});
}

}  // namespace
}  // namespace orvane::testing
