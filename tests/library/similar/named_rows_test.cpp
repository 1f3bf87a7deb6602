// Rows asked for by path, and forgetting the rows of files that went away (to the trash, say).
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "library/library.h"
#include "support/made_up_scene.h"

namespace orvane::library {
namespace {

// Reads the "path" column of each row, keeping the rows' order.
QStringList paths_of(const QList<CatalogueRow>& rows) {
    QStringList paths;
    for (const CatalogueRow& row : rows) paths << row.value(QStringLiteral("path")).toString();
    return paths;
}

TEST(NamedRows, RowsComeInTheOrderAskedAndForgottenRowsLeaveEveryIndex) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = canonical(dir.filePath("fotos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString a = folder + "/praia.jpg", b = folder + "/praia_copia.jpg",
                  c = folder + "/serra.jpg";
    // a and b are the same scene at qualities 90 and 70, so their fingerprints are near; c is a
    // different scene.
    ASSERT_TRUE(orvane::testing::made_up_scene(1).save(a, "JPEG", 90));
    ASSERT_TRUE(orvane::testing::made_up_scene(1).save(b, "JPEG", 70));
    ASSERT_TRUE(orvane::testing::made_up_scene(4).save(c, "JPEG", 90));
    const Library library(dir.filePath("biblioteca.sqlite3"));
    library.configure_sources({folder});
    library.scan({folder});

    // A path with no row is skipped, and the remaining rows come back in the order asked, c before
    // a.
    EXPECT_EQ(paths_of(library.rows_of({c, folder + "/nao_existe.jpg", a})), (QStringList{c, a}));
    EXPECT_TRUE(library.rows_of({}).isEmpty());
    // Within 10 bits b has one match. After a is forgotten it has none, so that match is a.
    ASSERT_EQ(library.similar_to(b, 10).size(), 1u);

    // forget counts only the rows it removed, so the path with no row adds nothing to the count.
    EXPECT_EQ(library.forget({a, folder + "/nao_existe.jpg"}), 1);
    EXPECT_EQ(library.forget({}), 0);
    EXPECT_EQ(paths_of(library.rows_of({a, b, c})), (QStringList{b, c}));
    // Its fingerprint and its texts go with the row.
    EXPECT_TRUE(library.similar_to(b, 10).empty());
    // Only b's path still holds "praia", and the two-letter prefix finds it too.
    EXPECT_EQ(library.query({.search = QStringLiteral("praia")}).total, 1);
    EXPECT_EQ(library.query({.search = QStringLiteral("pr")}).total, 1);
    // Two files are left, b and c.
    EXPECT_EQ(library.statistics().files, 2);
}

}  // namespace
}  // namespace orvane::library
