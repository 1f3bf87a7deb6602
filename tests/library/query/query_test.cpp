// Filtered, ordered pages of the catalogue over rows written straight into the database.
#include <time.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string_view>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "../catalogue_test_support.h"
#include "library/library_error.h"
#include "library/schema.h"
#include "library/short_texts.h"
#include "support/env_guard.h"

namespace orvane::library {
namespace {

struct Row {
    QString path;
    qint64 size = 1;
    qint64 mtime = 0;
    std::optional<QString> captured{};
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    bool favorite = false;
    QString ext = "jpg";
};

constexpr qint64 NS = 1000000000LL;

class Query : public ::testing::Test {
  protected:
    void add(const std::vector<Row>& rows) { add_to(library, rows); }
    static void add_to(const Library& target, const std::vector<Row>& rows) {
        Connection db = target.connect();
        Statement insert = db.prepare(
            "INSERT INTO images(path,folder,name,ext,size,mtime,favorite,seen,captured,latitude,"
            "longitude,metadata_read) VALUES(?,?,?,?,?,?,?,'1',?,?,?,1)");
        db.begin_write();
        for (const Row& row : rows) {
            const QString folder = parent_of(row.path);
            insert.bind(1, row.path).bind(2, folder).bind(3, row.path.mid(folder.size() + 1));
            insert.bind(4, row.ext).bind(5, row.size).bind(6, row.mtime);
            insert.bind(7, row.favorite ? 1 : 0).bind(8, row.captured).bind(9, row.latitude);
            insert.bind(10, row.longitude);
            insert.run();
        }
        db.commit();
    }
    QStringList paths(const QueryOptions& options) {
        QStringList result;
        for (const CatalogueRow& row : library.query(options).rows)
            result << row.value("path").toString();
        return result;
    }

    QTemporaryDir dir;
    Library library{dir.filePath("biblioteca.sqlite3")};
};

TEST_F(Query, DefaultsGiveTheMostRecentPageAndTheTotal) {
    std::vector<Row> rows;
    for (int i = 0; i < 350; ++i)
        rows.push_back({.path = QString("/f/%1.jpg").arg(i, 3, 10, QChar('0')),
                        .mtime = (i / 2) * NS});  // pairs share a time: ties go by path
    add(rows);
    const QueryPage page = library.query();
    EXPECT_EQ(page.total, 350);
    ASSERT_EQ(page.rows.size(), 300);
    EXPECT_EQ(page.rows[0].value("path").toString(), "/f/348.jpg");
    EXPECT_EQ(page.rows[1].value("path").toString(), "/f/349.jpg");
    EXPECT_EQ(page.rows[299].value("path").toString(), "/f/051.jpg");
    const CatalogueRow& first = page.rows[0];
    EXPECT_EQ(first.keys().size(), 21);
    EXPECT_EQ(first.value("rating").toInt(), 0);  // the cards' stars
    EXPECT_EQ(first.value("name").toString(), "348.jpg");
    EXPECT_EQ(first.value("folder").toString(), "/f");
    EXPECT_EQ(first.value("mtime").toLongLong(), 174 * NS);
    EXPECT_TRUE(first.contains("captured"));
    EXPECT_FALSE(first.value("captured").isValid());  // NULL is empty

    const QueryPage second = library.query({.page = 1});
    EXPECT_EQ(second.total, 350);
    ASSERT_EQ(second.rows.size(), 50);
    EXPECT_EQ(second.rows.back().value("path").toString(), "/f/001.jpg");
    const QueryPage beyond = library.query({.page = 7});
    EXPECT_TRUE(beyond.rows.isEmpty());
    EXPECT_EQ(beyond.total, 350);
}

// Counts are remembered between the pages of a filter; every kind of write must make them
// counted again, whoever makes it.
TEST_F(Query, RememberedCountsFollowEveryWrite) {
    add({{.path = "/f/praia1.jpg"}, {.path = "/f/b.jpg", .favorite = true}, {.path = "/g/a.jpg"}});
    const Library other(library.path());  // another object on the file, with its own memory
    struct Filter {
        QueryOptions options;
        QString plain;
    };
    const Filter filters[] = {
        {{.search = "a"}, "instr(lower(name),'a')>0 OR instr(lower(folder),'a')>0"},
        {{.search = "PRAIA"}, "instr(lower(name),'praia')>0 OR instr(lower(folder),'praia')>0"},
        {{.search = "c"}, "instr(lower(name),'c')>0 OR instr(lower(folder),'c')>0"},
        {{.search = "/G"}, "instr(lower(name),'/g')>0 OR instr(lower(folder),'/g')>0"},
        {{.favorite = true}, "favorite=1"},
        {{.folder = "/f"}, "folder='/f'"},
        {{.location = "no-gps"}, "latitude IS NULL OR longitude IS NULL"},
    };
    struct Write {
        const char* what;
        std::function<void()> make;
    };
    auto sql = [&](const char* statement) {
        return [this, statement] {
            Connection db = library.connect();
            db.execute(statement);
        };
    };
    const Write writes[] = {
        {"nothing", [] {}},
        {"insert", sql("INSERT INTO images(path,folder,name,ext,size,mtime,seen) "
                       "VALUES('/f/praia2.jpg','/f','praia2.jpg','jpg',1,1,'1')")},
        {"favourite", [&] { library.favorite("/f/praia1.jpg", true); }},
        {"favourite by another object", [&] { other.favorite("/g/a.jpg", true); }},
        {"rename", sql("UPDATE images SET name='c.jpg',path='/f/c.jpg' WHERE path='/f/b.jpg'")},
        {"position", sql("UPDATE images SET latitude=1,longitude=2 WHERE path='/g/a.jpg'")},
        {"move", sql("UPDATE images SET folder='/g',path='/g/praia2.jpg' "
                     "WHERE path='/f/praia2.jpg'")},
        {"delete", sql("DELETE FROM images WHERE path='/f/praia1.jpg'")},
    };
    for (const Write& write : writes) {
        // Short texts counted before the write must not be taken as current after it.
        library.build_indexes();
        write.make();
        for (const Filter& filter : filters) {
            for (const Library* reader : {static_cast<const Library*>(&library), &other}) {
                for (qint64 page : {0, 1}) {
                    QueryOptions options = filter.options;
                    options.page = page;
                    options.limit = 1;
                    EXPECT_EQ(reader->query(options).total,
                              testing::row_count(library, filter.plain))
                        << write.what << ": " << filter.plain.toStdString();
                }
            }
        }
    }
}

TEST_F(Query, TextSearchIsALiteralSubstringOfNameOrFolder) {
    add({{.path = "/f/50% off.jpg"},
         {.path = "/f/500 off.jpg"},
         {.path = "/f/a_b.jpg"},
         {.path = "/f/axb.jpg"},
         {.path = "/f/img_0001.jpg"},
         {.path = "/f/praia/x.jpg"},
         {.path = QString::fromUtf8("/f/É.jpg")},
         {.path = "/f/it's.jpg"}});
    struct Case {
        QString search;
        QStringList expected;  // in name order
    };
    const Case cases[] = {
        {"50%", {"/f/50% off.jpg"}},
        {"a_b", {"/f/a_b.jpg"}},
        {"IMG", {"/f/img_0001.jpg"}},
        {"PRAIA", {"/f/praia/x.jpg"}},
        {"'s", {"/f/it's.jpg"}},
        // SQLite folds only ASCII letters of the stored text.
        {QString::fromUtf8("é"), {}},
        // In the path, but neither in a folder nor in a name.
        {"praia/x", {}},
        {"f/img", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paths({.search = c.search, .order = "name"}), c.expected)
            << c.search.toStdString();
    }
}

TEST_F(Query, FavouriteExtensionAndLocationFilters) {
    add({{.path = "/f/a.jpg", .latitude = 1.0, .longitude = 2.0, .favorite = true},
         {.path = "/f/b.png", .latitude = 1.0, .ext = "png"},
         {.path = "/f/c.jpg", .longitude = 2.0},
         {.path = "/f/d.jpg"}});
    EXPECT_EQ(paths({.favorite = true}), QStringList({"/f/a.jpg"}));
    EXPECT_EQ(paths({.ext = "png"}), QStringList({"/f/b.png"}));
    EXPECT_EQ(paths({.order = "name", .location = "gps"}), QStringList({"/f/a.jpg"}));
    EXPECT_EQ(paths({.order = "name", .location = "no-gps"}),
              QStringList({"/f/b.png", "/f/c.jpg", "/f/d.jpg"}));
    EXPECT_EQ(library.query({.location = "elsewhere"}).total, 4);
    EXPECT_EQ(library.query({.favorite = true, .ext = "png"}).total, 0);
}

TEST_F(Query, FolderFilterCoversTheSubtreeOnly) {
    const QString odd = QString::fromUtf8("/f/50% a_b 'q' Ação 📷");
    add({{.path = "/fotos/a.jpg"},
         {.path = "/fotos/viagem/b.jpg"},
         {.path = "/fotos2/c.jpg"},
         {.path = odd + "/d.jpg"},
         {.path = odd + "/sub/e.jpg"},
         {.path = QString::fromUtf8("/f/50X aXb 'q' Ação 📷/g.jpg")},
         // Siblings that sort between "/fotos" and "/fotos0", and that bound itself.
         {.path = "/fotos-velhas/h.jpg"},
         {.path = "/fotos.bak/i.jpg"},
         {.path = "/fotos0/j.jpg"}});
    EXPECT_EQ(paths({.order = "name", .folder = "/fotos"}),
              QStringList({"/fotos/a.jpg", "/fotos/viagem/b.jpg"}));
    EXPECT_EQ(paths({.order = "name", .folder = "/fotos/viagem/../"}),
              QStringList({"/fotos/a.jpg", "/fotos/viagem/b.jpg"}));
    EXPECT_EQ(paths({.order = "name", .folder = odd}),
              QStringList({odd + "/d.jpg", odd + "/sub/e.jpg"}));
    EXPECT_EQ(library.query({.folder = "/"}).total, 9);
}

TEST_F(Query, ModificationDatesAreLocalCalendarDays) {
    // Rows around local midnight of 2024-01-01 in zones far from UTC on both sides, without
    // daylight saving. POSIX zone names count hours west of UTC.
    struct Zone {
        const char* tz;
        qint64 offset_hours;  // local time minus UTC
    };
    const Zone zones[] = {{"XYZ+3", -3}, {"XYZ-14", 14}, {"XYZ+12", -12}};
    const QByteArray old_tz = qgetenv("TZ");
    const bool had_tz = qEnvironmentVariableIsSet("TZ");
    const qint64 jan1_utc = 1704067200LL;  // 2024-01-01 00:00 UTC
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.tz);
        {
            Connection db = library.connect();
            db.execute("DELETE FROM images");
        }
        const qint64 midnight = jan1_utc - zone.offset_hours * 3600;
        add({{.path = "/f/a.jpg", .mtime = (midnight - 3600) * NS},         // 12-31 23:00
             {.path = "/f/b.jpg", .mtime = midnight * NS},                  // 01-01 00:00
             {.path = "/f/c.jpg", .mtime = (midnight + 86399) * NS + 999},  // 01-01 23:59
             {.path = "/f/d.jpg", .mtime = (midnight + 86400) * NS}});      // 01-02 00:00
        qputenv("TZ", zone.tz);
        tzset();
        const QStringList one_day =
            paths({.order = "name", .date_from = "2024-01-01", .date_to = "2024-01-01"});
        const QStringList from = paths({.order = "name", .date_from = "2024-01-02"});
        const QStringList to = paths({.order = "name", .date_to = "2023-12-31"});
        if (had_tz) {
            qputenv("TZ", old_tz);
        } else {
            qunsetenv("TZ");
        }
        tzset();
        EXPECT_EQ(one_day, QStringList({"/f/b.jpg", "/f/c.jpg"}));
        EXPECT_EQ(from, QStringList({"/f/d.jpg"}));
        EXPECT_EQ(to, QStringList({"/f/a.jpg"}));
    }
}

TEST_F(Query, DateRangesMatchTheLocalDateOfEveryRowExactly) {
    // Rows every 20 minutes over a week around each bound, compared with the local date that
    // SQLite computes for every row. One zone ends daylight saving at midnight, so its local
    // date runs backwards for an hour.
    const qint64 nov_2018 = 1541030400LL;  // 2018-11-01 00:00 UTC
    std::vector<Row> rows;
    for (qint64 t = nov_2018 - 4 * 86400; t < nov_2018 + 4 * 86400; t += 1200)
        rows.push_back({.path = QString("/f/%1.jpg").arg(t), .mtime = t * NS + 1});
    const qint64 feb_2019 = 1550361600LL;  // 2019-02-17 00:00 UTC
    for (qint64 t = feb_2019 - 4 * 86400; t < feb_2019 + 4 * 86400; t += 1200)
        rows.push_back({.path = QString("/f/%1.jpg").arg(t), .mtime = t * NS});
    add(rows);
    struct Bounds {
        QString from, to;
    };
    const Bounds bounds[] = {{"2018-11-01", "2018-11-01"}, {"2018-10-30", ""}, {"", "2018-11-02"},
                             {"2019-02-16", "2019-02-16"}, {"2019-02-17", ""}, {"", "2019-02-15"}};
    for (const char* tz : {"UTC0", "XYZ-14", "XYZ+12", "BRT3BRST,M11.1.0/0,M2.3.0/0"}) {
        const testing::EnvGuard zone("TZ", tz);
        tzset();
        for (const Bounds& b : bounds) {
            SCOPED_TRACE(std::string(tz) + " " + b.from.toStdString() + ".." + b.to.toStdString());
            const QString local = "date(mtime/1000000000,'unixepoch','localtime')";
            const qint64 expected =
                testing::scalar(library,
                                "SELECT count(*) FROM images WHERE (?1='' OR " + local +
                                    ">=?1) AND (?2='' OR " + local + "<=?2)",
                                {b.from, b.to})
                    .toLongLong();
            ASSERT_GT(expected, 0);
            const QueryPage page =
                library.query({.limit = 5000, .date_from = b.from, .date_to = b.to});
            EXPECT_EQ(page.total, expected);
            EXPECT_EQ(page.rows.size(), expected);
        }
    }
    tzset();
}

TEST_F(Query, DateBoundsFarFromTodayStillWork) {
    add({{.path = "/f/old.jpg", .mtime = -86400 * 365 * NS},    // 1969
         {.path = "/f/new.jpg", .mtime = 4102444800LL * NS}});  // 2100
    EXPECT_EQ(paths({.order = "name", .date_from = "0001-01-01", .date_to = "9999-12-31"}),
              QStringList({"/f/new.jpg", "/f/old.jpg"}));
    EXPECT_EQ(paths({.date_to = "1969-12-31"}), QStringList({"/f/old.jpg"}));
    EXPECT_EQ(paths({.date_from = "2099-12-30"}), QStringList({"/f/new.jpg"}));
}

TEST_F(Query, CaptureDatesAndCaptureOrder) {
    add({{.path = "/f/a.jpg", .mtime = 9 * NS},
         {.path = "/f/b.jpg", .captured = "2021-07-04"},
         {.path = "/f/c.jpg", .captured = "2023-01-15"},
         {.path = "/f/d.jpg", .mtime = 8 * NS},
         {.path = "/f/e.jpg", .captured = "2021-07-04"}});
    EXPECT_EQ(paths({.order = "capture"}),
              QStringList({"/f/c.jpg", "/f/b.jpg", "/f/e.jpg", "/f/a.jpg", "/f/d.jpg"}));
    EXPECT_EQ(paths({.order = "name",
                     .date_from = "2021-07-04",
                     .date_to = "2021-07-04",
                     .date_field = "capture"}),
              QStringList({"/f/b.jpg", "/f/e.jpg"}));
    // Rows without a capture date never match a capture range.
    EXPECT_EQ(library.query({.date_from = "1900-01-01", .date_field = "capture"}).total, 3);
}

TEST_F(Query, NameAndSizeOrders) {
    add({{.path = "/f/b.jpg", .size = 5},
         {.path = "/f/A.jpg", .size = 5},
         {.path = "/f/c.jpg", .size = 9},
         {.path = "/g/a.jpg", .size = 1}});
    EXPECT_EQ(paths({.order = "name"}),
              QStringList({"/f/A.jpg", "/g/a.jpg", "/f/b.jpg", "/f/c.jpg"}));
    EXPECT_EQ(paths({.order = "size"}),
              QStringList({"/f/c.jpg", "/f/A.jpg", "/f/b.jpg", "/g/a.jpg"}));
}

TEST_F(Query, MalformedBoundsAndUnknownOrdersFail) {
    // Noon UTC: the same calendar day in every zone of the test machine.
    add({{.path = "/f/a.jpg"},
         {.path = "/f/fev.jpg", .mtime = 1706788800LL * NS},    // 2024-02-01
         {.path = "/f/nov.jpg", .mtime = 1730462400LL * NS}});  // 2024-11-01
    for (const char* bound : {"2024-13-01", "2024-02-30", "2024/01/01", "ontem", "24-01-01",
                              "2024-01-01 ", "2024-01-01' OR 1=1 --", "2024- 1-01", "2024-01-  1",
                              "2024-00-01", "2024-01-00", "2024-01-001", "\u0662024-01-01"}) {
        EXPECT_THROW(library.query({.date_from = bound}), DateParseError) << bound;
        EXPECT_THROW(library.query({.date_to = bound}), DateParseError) << bound;
        // The bounds are checked before the order.
        EXPECT_THROW(library.query({.order = "nenhuma", .date_from = bound}), DateParseError)
            << bound;
        EXPECT_THROW(library.query({.order = "nenhuma", .date_to = bound}), DateParseError)
            << bound;
    }
    // A day padded with a space, as capture dates may be written, is a date too, and compares
    // as text: "2024-02- 1" sorts before "2024-02-01".
    EXPECT_EQ(paths({.date_from = "2024-02- 1", .date_to = "2024-02-01"}),
              QStringList({"/f/fev.jpg"}));
    EXPECT_EQ(paths({.order = "name", .date_to = "2024-02- 1"}), QStringList({"/f/a.jpg"}));
    // Accepted without zero padding, and then compared as text like every bound: "2024-02-01"
    // sorts before "2024-1-5", "2024-11-01" after it.
    EXPECT_EQ(paths({.date_from = "2024-1-5"}), QStringList({"/f/nov.jpg"}));
    EXPECT_EQ(paths({.order = "name", .date_to = "2024-1-5"}),
              QStringList({"/f/a.jpg", "/f/fev.jpg"}));
    for (const char* order : {"", "RECENT", "mtime", "path; DROP TABLE images"})
        EXPECT_THROW(library.query({.order = order}), OrderLookupError) << order;
    EXPECT_EQ(testing::row_count(library), 3);
}

// The query against a plain evaluation of its conditions, written out as the gallery's filters
// are defined, over a random catalogue: names and folders beyond ASCII, sibling folders, rows
// renamed and removed after they were written, times around a daylight-saving change at
// midnight, in several zones.
class QueryEquivalence : public Query {
  protected:
    void fill(std::mt19937& random) { fill_into(library, random); }
    static void fill_into(const Library& target, std::mt19937& random) {
        const QStringList folders = {"/fotos",
                                     "/fotos/viagem",
                                     "/fotos/viagem/dia 2",
                                     "/fotos2",
                                     "/fotos-velhas",
                                     "/fotos.bak",
                                     QString::fromUtf8("/fotos/Ação 📷"),
                                     QString::fromUtf8("/fotos/ÉPOCA"),
                                     "/outros/50% a_b",
                                     "/"};
        const QStringList stems = {"IMG_0", "img_1", "Praia", QString::fromUtf8("ção"),
                                   "DSC",   "a_b",   "50%",   QString::fromUtf8("Éclair"),
                                   "x",     "fotos", "\"q\"", QString::fromUtf8("📷"),
                                   "b\\_c", "\u212A"};
        const QStringList exts = {"jpg", "JPG", "png", "heic"};
        const qint64 dst_start = 1541300400LL;  // 2018-11-04 03:00 UTC, local midnight in Brazil
        std::vector<Row> rows;
        for (int i = 0; i < 1500; ++i) {
            const QString folder = folders[random() % folders.size()];
            const QString name = stems[random() % stems.size()] + QString::number(random() % 50) +
                                 "." + exts[random() % exts.size()];
            const QString path = folder == "/" ? "/" + name : folder + "/" + name;
            Row row{.path = path,
                    .size = static_cast<qint64>(random() % 5),
                    .mtime =
                        (dst_start + static_cast<qint64>(random() % (6 * 86400)) - 3 * 86400) * NS +
                        static_cast<qint64>(random() % NS),
                    .favorite = random() % 4 == 0,
                    .ext = name.mid(name.lastIndexOf('.') + 1).toLower()};
            if (random() % 3) row.captured = QString("2018-11-0%1").arg(1 + random() % 6);
            if (random() % 3 == 0) row.latitude = 1.5;
            if (random() % 3 == 0) row.longitude = 2.5;
            if (std::none_of(rows.begin(), rows.end(),
                             [&](const Row& r) { return r.path == path; }))
                rows.push_back(row);
        }
        add_to(target, rows);
        // Renames and removals after the fact, as a rescan makes them.
        Connection db = target.connect();
        db.execute(
            "DELETE FROM images WHERE rowid%7=0;"
            "UPDATE images SET name='Renomeada'||rowid||'.jpg',"
            " path=folder||'/Renomeada'||rowid||'.jpg' WHERE rowid%11=0 AND folder<>'/';");
    }

    // The page and the total by the plain conditions.
    std::pair<QStringList, qint64> expected(const QueryOptions& o) {
        QStringList where{"1=1"};
        QVariantList values;
        if (!o.search.isEmpty()) {
            where << "(instr(lower(name),?)>0 OR instr(lower(folder),?)>0)";
            values << o.search.toLower() << o.search.toLower();
        }
        if (o.favorite) where << "favorite=1";
        if (!o.ext.isEmpty()) {
            where << "ext=?";
            values << o.ext;
        }
        if (!o.folder.isEmpty()) {
            const Subtree subtree = subtree_of(canonical(o.folder));
            where << "(folder=? OR substr(folder,1,?)=?)";
            values << subtree.root << subtree.prefix_length << subtree.prefix;
        }
        if (o.location == "gps") where << "latitude IS NOT NULL AND longitude IS NOT NULL";
        if (o.location == "no-gps") where << "(latitude IS NULL OR longitude IS NULL)";
        if (o.rejected) where << "rating=-1";
        if (o.min_rating > 0) {
            where << "rating>=?";
            values << o.min_rating;
        }
        if (!o.keywords.isEmpty()) {
            QStringList places;
            for (const QString& keyword : o.keywords) {
                // Letter case aside as SQLite's lower() sets it aside: ASCII letters only.
                places << "lower(?)";
                values << keyword.trimmed();
            }
            where << "EXISTS (SELECT 1 FROM image_keywords ik JOIN keywords k ON k.id=ik.keyword "
                     "WHERE ik.image=images.rowid AND lower(k.text) IN (" +
                         places.join(',') + "))";
        }
        for (const auto& [column, value] :
             {std::pair{"camera", o.camera}, std::pair{"lens", o.lens}}) {
            if (value.isEmpty()) continue;
            where << QString(column) + "=?";
            values << value;
        }
        if (o.iso_min > 0) {
            where << "iso>=?";
            values << o.iso_min;
        }
        if (o.iso_max > 0) {
            where << "iso<=?";
            values << o.iso_max;
        }
        if (o.focal_min > 0) {
            where << "focal_length>=?";
            values << o.focal_min;
        }
        if (o.focal_max > 0) {
            where << "focal_length<=?";
            values << o.focal_max;
        }
        const QString date = o.date_field == "capture"
                                 ? "captured"
                                 : "date(mtime/1000000000,'unixepoch','localtime')";
        if (!o.date_from.isEmpty()) {
            where << date + ">=?";
            values << o.date_from;
        }
        if (!o.date_to.isEmpty()) {
            where << date + "<=?";
            values << o.date_to;
        }
        const QMap<QString, QString> orders = {{"recent", "mtime DESC,path"},
                                               {"name", "name COLLATE NOCASE,path"},
                                               {"size", "size DESC,path"},
                                               {"capture", "captured DESC,path"}};
        const QString condition = where.join(" AND ");
        const qint64 total =
            testing::scalar(library, "SELECT count(*) FROM images WHERE " + condition, values)
                .toLongLong();
        Connection db = library.connect();
        Statement select = db.prepare("SELECT path FROM images WHERE " + condition + " ORDER BY " +
                                      orders[o.order] + " LIMIT ? OFFSET ?");
        int index = 1;
        for (const QVariant& value : values) select.bind(index++, value);
        select.bind(index, o.limit);
        select.bind(index + 1, o.page * o.limit);
        QStringList page;
        while (select.step()) page << select.text(0);
        return {page, total};
    }

    void expect_plain_result(const Library& reader, const QueryOptions& o) {
        const auto [page, total] = expected(o);
        const QueryPage got = reader.query(o);
        EXPECT_EQ(got.total, total);
        QStringList got_paths;
        for (const CatalogueRow& row : got.rows) got_paths << row.value("path").toString();
        EXPECT_EQ(got_paths, page);
    }

    // Each text alone, in two orders, through a new object: no count remembered from an earlier
    // state of the catalogue.
    void expect_plain_searches(const QStringList& searches, const char* state) {
        const Library reader(library.path());
        for (const QString& search : searches) {
            for (const char* order : {"recent", "name"}) {
                const QueryOptions o{.search = search, .order = order, .limit = 40};
                SCOPED_TRACE(QString("%1: '%2' %3").arg(state, search, order).toStdString());
                expect_plain_result(reader, o);
            }
        }
    }
};

// Ratings, keywords, cameras, lenses, ISO and focal lengths given at random (many rows without
// them), from a random stream of their own.
void add_random_tags(const Library& library, std::mt19937& random) {
    const QStringList cameras = {"Canon EOS R6", "NIKON D750", "Apple iPhone 12"};
    const QStringList lenses = {"RF24-105mm F4 L IS USM", "NIKKOR Z 85mm f/1.2 S"};
    const QStringList keywords = {"praia", "Praia", QString::fromUtf8("família"),
                                  "sol",   "50%",   "a_b"};
    QStringList paths;
    {
        Connection db = library.connect();
        Statement select = db.prepare("SELECT path FROM images ORDER BY rowid");
        while (select.step()) paths << select.text(0);
    }
    Connection db = library.connect();
    Statement update =
        db.prepare("UPDATE images SET rating=?,camera=?,lens=?,iso=?,focal_length=? WHERE path=?");
    db.begin_write();
    for (const QString& path : paths) {
        update.bind(1, static_cast<qint64>(random() % 7) - 1);
        update.bind(2, random() % 4 ? QVariant(cameras[random() % cameras.size()]) : QVariant());
        update.bind(3, random() % 3 ? QVariant(lenses[random() % lenses.size()]) : QVariant());
        update.bind(
            4, random() % 5 ? QVariant(static_cast<qint64>(100 << (random() % 6))) : QVariant());
        update.bind(5,
                    random() % 5 ? QVariant(static_cast<double>(random() % 200) / 2) : QVariant());
        update.bind(6, path);
        update.run();
    }
    db.commit();
    for (const QString& path : paths) {
        QStringList some;
        for (int i = static_cast<int>(random() % 4); i > 0; --i)
            some << keywords[random() % keywords.size()];
        if (!some.isEmpty()) library.add_keywords({path}, some);
    }
}

// Every tag filter alone and beside the other filters, in every order, on the first, a middle
// and the last page, against the plain conditions; and after writes of ratings and keywords,
// which remembered counts must follow.
TEST_F(QueryEquivalence, TagFiltersCombinedWithTheOthersGiveThePlainResult) {
    std::mt19937 random(53);
    fill(random);
    std::mt19937 tag_random(59);
    add_random_tags(library, tag_random);
    library.build_indexes();
    const QueryOptions combinations[] = {
        {.min_rating = 3},
        {.rejected = true},
        {.min_rating = 2, .rejected = true},
        {.keywords = {"praia"}},
        {.keywords = {QString::fromUtf8("FAMÍLIA"), " sol "}},
        {.keywords = {"nenhuma"}},
        {.camera = "Canon EOS R6"},
        {.lens = "NIKKOR Z 85mm f/1.2 S"},
        {.iso_min = 400},
        {.iso_min = 200, .iso_max = 800},
        {.focal_max = 24},
        {.focal_min = 35, .focal_max = 85},
        {.search = "a", .min_rating = 1, .camera = "NIKON D750"},
        {.search = "praia", .keywords = {"sol"}},
        {.favorite = true, .rejected = true},
        {.favorite = true, .keywords = {"50%"}, .iso_max = 1600},
        {.ext = "png", .lens = "RF24-105mm F4 L IS USM"},
        {.folder = "/fotos", .min_rating = 4, .focal_min = 10},
        {.date_from = "2018-11-03", .date_to = "2018-11-05", .keywords = {"a_b"}},
        {.date_field = "capture", .location = "gps", .min_rating = 1, .iso_min = 100},
        {.location = "no-gps", .camera = "Apple iPhone 12", .lens = "NIKKOR Z 85mm f/1.2 S"},
        {.search = "fotos",
         .favorite = true,
         .folder = "/fotos",
         .min_rating = 1,
         .keywords = {"praia", "sol"},
         .camera = "Canon EOS R6",
         .iso_min = 100,
         .focal_min = 1},
    };
    const testing::EnvGuard zone("TZ", "BRT3BRST,M11.1.0/0,M2.3.0/0");
    tzset();
    auto compare_all = [&](const char* state) {
        const Library reader(library.path());
        const Library* readers[] = {&reader, &library};
        for (const QueryOptions& combination : combinations) {
            for (const char* order : {"recent", "name", "size", "capture"}) {
                QueryOptions o = combination;
                o.order = order;
                o.limit = 13;
                const qint64 pages = (expected(o).second + o.limit - 1) / o.limit;
                for (const qint64 page : {qint64(0), pages / 2, pages - 1}) {
                    o.page = std::max<qint64>(page, 0);
                    SCOPED_TRACE(QString("%1: %2 page %3 of %4, keywords '%5' camera '%6'")
                                     .arg(state, order)
                                     .arg(o.page)
                                     .arg(pages)
                                     .arg(o.keywords.join(','), o.camera)
                                     .toStdString());
                    // A new object, and one that remembers counts and pages across the writes.
                    expect_plain_result(*readers[order[0] == 'r' ? 0 : 1], o);
                }
            }
        }
    };
    compare_all("as filled");
    library.set_rating({"/fotos/IMG_01.jpg"}, 5);
    {
        Connection db = library.connect();
        db.execute(
            "UPDATE images SET rating=5 WHERE rowid%3=0; UPDATE images SET camera=NULL "
            "WHERE rowid%5=0; DELETE FROM images WHERE rowid%13=0");
    }
    QStringList some;
    {
        Connection db = library.connect();
        Statement select = db.prepare("SELECT path FROM images WHERE rowid%4=1");
        while (select.step()) some << select.text(0);
    }
    library.add_keywords(some, {"sol"});
    library.remove_keywords(some.mid(0, some.size() / 2), {"praia"});
    compare_all("after writes");
    tzset();
}

// Texts that the trigram index, the counts and LIKE cannot take as written (half of a surrogate
// pair anywhere, a NUL) are tested plainly, with or without the index and counts.
TEST_F(QueryEquivalence, TextsTheIndexCannotTakeGiveThePlainResult) {
    std::mt19937 random(19);
    fill(random);
    const QChar high(0xD83D);  // the first half of 📷
    const QChar low(0xDCF7);   // its second half
    const QChar nul(0);
    const QStringList searches = {
        QString(high), QString(low), QString("a") + high, QString(high) + "a",
        QString("img") + high, QString(high) + "img_", QString("ção") + low, QString(low) + "ção",
        QString("x") + low + "1", QString(low) + high, QString(nul), QString("img") + nul,
        QString(nul) + "jpg",
        // Whole pairs are taken by the index.
        QString::fromUtf8("📷"), QString::fromUtf8("/📷")};
    expect_plain_searches(searches, "no index");
    library.build_indexes();
    expect_plain_searches(searches, "indexed and counted");
}

// Texts of one or two characters alone are counted from the short texts counted beforehand,
// whenever no row changed since, and those of few rows are found by the trigrams that hold them:
// the same totals and pages as the plain conditions, before the counting, after it, and after a
// write. A name or folder too short for a trigram (ñ, /ü) still has its row found.
TEST_F(QueryEquivalence, ShortTextsGiveThePlainResult) {
    std::mt19937 random(17);
    fill(random);
    add({{.path = "/fotos/ñ", .ext = ""},
         {.path = "/fotos/viagem/ñandu.jpg"},
         {.path = "/fotos/Ñandu.jpg"},
         {.path = "/ü/x.jpg"}});
    const QStringList searches = {"a", "A", "x1", "É", "é", "ç", "📷", "j", "pg", "G_", "/f", "/",
                                  ".", "%", "_", "\\", "k", "K", "z", "ão", "0", "9.", "q\"",
                                  "\u212A", "ñ", "ña", "ü", "/ü", "zq", "x1", "9",
                                  // Three characters that many rows hold are counted too.
                                  "jpg", "JPG", "fot", "os/", "ção", "zqy", "ada"};
    auto compare = [&](const char* state) { expect_plain_searches(searches, state); };
    compare("not counted");
    library.build_indexes();
    compare("counted");
    {
        Connection db = library.connect();
        db.execute("UPDATE images SET name='Zq.jpg', path=folder||'/Zq.jpg' WHERE rowid=3");
    }
    compare("renamed after counting");
    library.build_indexes();
    compare("counted again");
    // Rows written after the counting, as a scan writes them: the counts and the rows changed
    // since are taken together. A new row holds a letter no counted row has ("w"), another one
    // a rare letter in a trigram the counted ones lack ("zqy").
    struct Change {
        const char* state;
        const char* sql;
    };
    const Change changes[] = {
        {"rows added after counting",
         "INSERT INTO images(path,folder,name,ext,size,mtime,seen) VALUES"
         "('/fotos/zqy.jpg','/fotos','zqy.jpg','jpg',1,1,'1'),"
         "('/fotos/Wá/k.png','/fotos/Wá','k.png','png',1,2,'1'),('/q','/','q','',1,3,'1')"},
        {"rows renamed and moved after counting",
         "UPDATE images SET name='QZ'||rowid||'.jpg',path=folder||'/QZ'||rowid||'.jpg'"
         " WHERE rowid%13=1 AND folder<>'/';"
         "UPDATE images SET folder='/fotos/ñw',name=rowid||name,path='/fotos/ñw/'||rowid||name"
         " WHERE rowid%17=2"},
        {"rows removed after counting", "DELETE FROM images WHERE rowid%5=1"},
    };
    for (const Change& change : changes) {
        {
            Connection db = library.connect();
            db.execute(change.sql);
        }
        compare(change.state);
    }
    // A recount by code that keeps no log of changes leaves the entries logged before it: the
    // entries are then fewer than the changes since, and not taken.
    {
        Connection db = library.connect();
        db.execute("UPDATE image_text_changes SET counted=count");
        db.execute(
            "INSERT INTO images(path,folder,name,ext,size,mtime,seen) "
            "VALUES('/fotos/w.jpg','/fotos','w.jpg','jpg',1,4,'1')");
    }
    compare("recounted without the log");
    library.build_indexes();
    // More changes than the log keeps: the counts are not used until the next counting.
    {
        Connection db = library.connect();
        db.begin_write();
        Statement insert = db.prepare(
            "INSERT INTO images(path,folder,name,ext,size,mtime,seen) "
            "VALUES(?,'/muitas',?,'jpg',1,5,'1')");
        for (int i = 0; i < 17000; ++i) {
            const QString name = QString("m%1.jpg").arg(i);
            insert.bind(1, "/muitas/" + name).bind(2, name);
            insert.run();
        }
        db.commit();
    }
    compare("more changes than logged");
}

// A scan that writes more rows than the log of changes holds (a first scan) takes the log into
// the counts as it writes: the counts stay in use, equal those of a new counting, and the rare
// texts of the new rows (one in a name too short for a trigram) are still found by trigrams.
TEST_F(QueryEquivalence, CountsKeptUpThroughALongScanEqualANewCounting) {
    std::mt19937 random(41);
    fill(random);
    library.build_indexes();
    const QStringList names = {"w.jpg",  "wv.jpg", "IMG_7.JPG", QString::fromUtf8("ñu.png"),
                               "zq.jpg", "a",      "Praia.heic"};
    const QStringList folders = {"/novas", "/novas/vz", QString::fromUtf8("/novas/Ação"), "/"};
    std::optional<ShortTexts::Count> during;
    for (int batch = 0; batch < 80; ++batch) {
        Connection db = library.connect();
        db.begin_write();
        // As the scanner: the log is taken in before each batch of rows is written.
        ShortTexts::keep_up(db);
        Statement insert = db.prepare(
            "INSERT INTO images(path,folder,name,ext,size,mtime,seen) VALUES(?,?,?,'jpg',1,?,'1')");
        auto add_row = [&](const QString& folder, const QString& name) {
            insert.bind(1, (folder == "/" ? folder : folder + "/") + name).bind(2, folder);
            insert.bind(3, name).bind(4, static_cast<qint64>(random() % 1000));
            insert.run();
        };
        for (int i = 0; i < 250; ++i) {
            // One row in a hundred holds letters that no other row holds (y, k).
            const QString name = random() % 100 == 0 ? "yk.jpg" : names[random() % names.size()];
            add_row(folders[random() % folders.size()], QString::number(batch * 250 + i) + name);
        }
        // A name too short for a trigram, holding a rare letter.
        if (batch == 40) add_row("/", "ky");
        // Renames and removals among the rows, old and new.
        db.execute(QString("UPDATE images SET name='Vx'||name,path=folder||'/Vx'||name"
                           " WHERE rowid % 97 = %1 AND folder<>'/';"
                           "DELETE FROM images WHERE rowid % 997 = %1")
                       .arg(batch)
                       .toUtf8()
                       .constData());
        db.commit();
        if (batch == 70) {
            Connection reader = library.connect();
            during = ShortTexts::rows_holding(reader, "w");
        }
    }
    ASSERT_GT(testing::row_count(library), 16384);
    // Far more changes than the log holds were made: without the log taken in, no count would
    // be usable.
    EXPECT_TRUE(during.has_value());
    {
        Connection db = library.connect();
        // "y" is also in the short name "ky"; "yk" only in names long enough.
        const std::optional<ShortTexts::Count> rare = ShortTexts::rows_holding(db, "yk");
        ASSERT_TRUE(rare.has_value());
        EXPECT_FALSE(rare->trigrams.isEmpty());
    }
    expect_plain_searches({"w", "W", "v",  "wv", "zq", "q",   "ñ",   "ñu",  "ç",   "/n",  "x1", "a",
                           "y", "k", "yk", "ky", "Y",  "jpg", "nov", "vas", "ção", "vx1", "yk."},
                          "kept up through a long scan");
    // The texts of one and two characters, all of them, as a new counting finds them; those of
    // three characters that were counted, each with the rows that hold it.
    auto counts = [&] {
        Connection db = library.connect();
        // What is still logged is taken in too.
        db.begin_write();
        ShortTexts::keep_up(db, 1);
        db.commit();
        QStringList short_texts;
        Statement select = db.prepare("SELECT text,rows FROM image_short_texts ORDER BY text");
        while (select.step()) {
            const QString text = select.text(0);
            const QString count = text + "=" + QString::number(select.integer(1));
            if (text.toUcs4().size() < 3) {
                short_texts << count;
                continue;
            }
            const qint64 plain = testing::row_count(
                library, "instr(lower(name),?1)>0 OR instr(lower(folder),?1)>0", {text});
            EXPECT_EQ(count, text + "=" + QString::number(plain));
        }
        return short_texts;
    };
    const QStringList kept_up = counts();
    {
        Connection db = library.connect();
        db.execute("UPDATE image_text_changes SET counted=NULL");
    }
    library.build_indexes();
    EXPECT_EQ(kept_up, counts());
}

// The gallery steps from a page to the next or the one before, and each step starts at the edge
// of the page read before it: every page of a walk in both directions is the plain one, also when
// rows are written between two steps or the time zone changes under a modification-date range.
TEST_F(QueryEquivalence, PagesSteppedFromTheirNeighboursGiveThePlainResult) {
    std::mt19937 random(29);
    fill(random);
    struct Walk {
        QueryOptions options;
        const char* writes;  // run between the forward and the backward walk, or empty
        const char* zone_after = nullptr;  // the zone of the backward walk, when it changes
    };
    const Walk walks[] = {
        {{.order = "recent", .limit = 37}, ""},
        {{.order = "name", .limit = 41}, ""},
        {{.order = "size", .limit = 53}, ""},
        {{.order = "capture", .limit = 29}, ""},  // rows without a capture date last
        {{.search = "a", .order = "capture", .limit = 11}, ""},
        {{.favorite = true, .order = "name", .limit = 7}, ""},
        {{.order = "recent", .limit = 31, .folder = "/fotos"}, ""},
        {{.order = "size", .limit = 23, .location = "no-gps"}, ""},
        {{.order = "name", .limit = 43},
         "UPDATE images SET name='0'||name,path=folder||'/0'||name WHERE rowid%9=4"},
        {{.order = "recent", .limit = 37}, "DELETE FROM images WHERE rowid%10=3"},
        {{.order = "capture", .limit = 29}, "UPDATE images SET captured=NULL WHERE rowid%8=5"},
        {{.order = "size", .limit = 61, .date_from = "2018-11-03", .date_to = "2018-11-04"},
         "",
         "XYZ-14"},
        {{.order = "recent", .limit = 19, .date_from = "2018-11-04"}, "", "UTC0"},
        {{.order = "name", .limit = 17, .date_to = "2018-11-03"}, "", "XYZ+12"},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(
            QString("order %1 limit %2 search '%3' folder '%4' dates '%5'..'%6' after '%7'")
                .arg(walk.options.order)
                .arg(walk.options.limit)
                .arg(walk.options.search, walk.options.folder, walk.options.date_from,
                     walk.options.date_to, walk.writes)
                .toStdString());
        const testing::EnvGuard zone("TZ", "BRT3BRST,M11.1.0/0,M2.3.0/0");
        tzset();
        QueryOptions o = walk.options;
        const qint64 pages = (expected(o).second + o.limit - 1) / o.limit;
        ASSERT_GT(pages, 2);
        for (o.page = 0; o.page < pages; ++o.page) expect_plain_result(library, o);
        if (*walk.writes) {
            Connection db = library.connect();
            db.execute(walk.writes);
        }
        std::optional<testing::EnvGuard> other_zone;
        if (walk.zone_after) {
            other_zone.emplace("TZ", walk.zone_after);
            tzset();
        }
        for (o.page = pages - 1; o.page >= 0; --o.page) expect_plain_result(library, o);
        other_zone.reset();
    }
    tzset();
}

// The count of a modification-date range is remembered between pages, and must follow a change
// of the time zone: a row an hour after midnight UTC is on the range's first day in one zone and
// on the day before in another.
TEST_F(Query, RememberedDateCountsFollowTheTimeZone) {
    const qint64 jan1_utc = 1704067200LL;  // 2024-01-01 00:00 UTC
    add({{.path = "/f/a.jpg", .mtime = (jan1_utc + 3600) * NS},
         {.path = "/f/b.jpg", .mtime = (jan1_utc + 86400 + 43200) * NS},
         {.path = "/f/c.jpg", .mtime = (jan1_utc + 2 * 86400 + 43200) * NS}});
    const QueryOptions first{.order = "name", .limit = 1, .date_from = "2024-01-01"};
    QueryOptions second = first;
    second.page = 1;
    struct Zone {
        const char* tz;
        QStringList paths;
    };
    const Zone zones[] = {{"UTC0", {"/f/a.jpg", "/f/b.jpg", "/f/c.jpg"}},
                          {"XYZ+3", {"/f/b.jpg", "/f/c.jpg"}},
                          {"XYZ-14", {"/f/a.jpg", "/f/b.jpg", "/f/c.jpg"}},
                          {"XYZ+12", {"/f/b.jpg", "/f/c.jpg"}}};
    for (const Zone& zone : zones) {
        const testing::EnvGuard guard("TZ", zone.tz);
        tzset();
        const QueryPage page_one = library.query(first);
        const QueryPage page_two = library.query(second);
        SCOPED_TRACE(zone.tz);
        EXPECT_EQ(page_one.total, zone.paths.size());
        EXPECT_EQ(page_two.total, zone.paths.size());
        ASSERT_EQ(page_two.rows.size(), 1);
        EXPECT_EQ(page_two.rows[0].value("path").toString(), zone.paths[1]);
    }
    tzset();
}

TEST_F(QueryEquivalence, EveryFilterAndOrderGivesThePlainResult) {
    std::mt19937 random(13);
    fill(random);
    const QStringList searches = {
        "",           "",       "a",  "IMG",        "img_0", "praia", "os/",         "fotos", "50%",
        "a_b",        "\"q",    "x1", "renomeada1", "ção",   "ÇÃO",   "É",           "é",     "📷",
        "dia 2/nada", "viagem", "j",  "pg",         "jpg",   "cl",    "inexistente", "\\",    "\\_",
        "%",          "_c",     "k",  "\u212A"};
    const QStringList folders = {"",        "",      "/fotos",       "/fotos/viagem",   "/",
                                 "/fotos2", "/nada", "/fotos/ÉPOCA", "/outros/50% a_b/"};
    const QStringList bounds = {"",           "",          "2018-11-02", "2018-11-03", "2018-11-04",
                                "2018-11-05", "2018-11-4", "2018-1-5",   "2018-11- 4"};
    const QStringList orders = {"recent", "name", "size", "capture"};
    const QStringList exts = {"", "", "", "jpg", "png"};
    const QStringList locations = {"", "", "gps", "no-gps"};
    for (const char* tz : {"UTC0", "BRT3BRST,M11.1.0/0,M2.3.0/0", "XYZ-14"}) {
        const testing::EnvGuard zone("TZ", tz);
        tzset();
        // The first zone runs before the short texts (and the three-character texts of many
        // rows) are counted, the others after: texts beside other filters both ways.
        if (std::string_view(tz) != "UTC0") library.build_indexes();
        for (int round = 0; round < 150; ++round) {
            auto pick = [&](const QStringList& list) { return list[random() % list.size()]; };
            QueryOptions o;
            o.search = pick(searches);
            o.favorite = random() % 4 == 0;
            o.ext = pick(exts);
            o.order = pick(orders);
            o.limit = 5 + random() % 60;
            o.page = random() % 3;
            o.folder = pick(folders);
            o.date_from = pick(bounds);
            o.date_to = pick(bounds);
            o.date_field = random() % 3 == 0 ? "capture" : "modified";
            o.location = pick(locations);
            // Pages at the end of the matches, the last one often short, are read from the end
            // of the order.
            if (random() % 3 == 0) {
                const qint64 total = expected(o).second;
                o.page =
                    std::max<qint64>(0, (total - 1) / o.limit - static_cast<qint64>(random() % 3));
            }
            SCOPED_TRACE(QString("%1 search '%2' favorite %3 ext '%4' order %5 limit %6 page %7 "
                                 "folder '%8' dates '%9'..'%10' %11 location '%12'")
                             .arg(tz, o.search)
                             .arg(o.favorite)
                             .arg(o.ext, o.order)
                             .arg(o.limit)
                             .arg(o.page)
                             .arg(o.folder, o.date_from, o.date_to, o.date_field, o.location)
                             .toStdString());
            expect_plain_result(library, o);
        }
    }
    tzset();
}

// A search index whose entries no longer stand for the rows' ids is found out when the catalogue
// is opened, and searches give the plain result: after the usual repair of a damaged file (its
// text dump read into a new database renumbers the rows) and after another program replaced rows
// (REPLACE deletes the old row without its triggers). Each state through a new object.
TEST_F(QueryEquivalence, RepairedAndRewrittenCataloguesGiveThePlainResult) {
    if (QStandardPaths::findExecutable("sqlite3").isEmpty())
        GTEST_SKIP() << "the sqlite3 command (package sqlite3) is not installed";
    std::mt19937 random(31);
    fill(random);
    library.build_indexes();
    const QStringList searches = {"img",    "img_0", "praia", "fotos", "renomeada1", "ção",
                                  "viagem", "a",     "jpg",   "x1",    "dsc",        "📷"};
    expect_plain_searches(searches, "as written");
    // The index of a catalogue in step with its rows is kept as it is.
    const QVariant index_page =
        testing::scalar(library, "SELECT rootpage FROM sqlite_master WHERE name='image_text_data'");
    { const Library reopened(library.path()); }
    EXPECT_EQ(
        testing::scalar(library, "SELECT rootpage FROM sqlite_master WHERE name='image_text_data'"),
        index_page);

    QTemporaryDir elsewhere;
    const QString repaired = elsewhere.filePath("reparada.sqlite3");
    QProcess dump;
    dump.start("sh", {"-c", "sqlite3 \"$0\" .dump | sqlite3 \"$1\"", library.path(), repaired});
    ASSERT_TRUE(dump.waitForFinished(60000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    {
        // The dump renumbered the rows that follow the removed ones, not the index's entries.
        sqlite3* copy = nullptr;
        ASSERT_EQ(sqlite3_open(repaired.toUtf8().constData(), &copy), SQLITE_OK);
        auto largest = [&](const char* sql) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(copy, sql, -1, &statement, nullptr);
            const qint64 value =
                sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
            sqlite3_finalize(statement);
            return value;
        };
        EXPECT_LT(largest("SELECT max(rowid) FROM images"),
                  largest("SELECT max(id) FROM image_text_docsize"));
        sqlite3_close(copy);
    }
    ASSERT_EQ(::rename(QFile::encodeName(repaired).constData(),
                       QFile::encodeName(library.path()).constData()),
              0);
    expect_plain_searches(searches, "repaired through a dump");

    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(library.path().toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               "INSERT OR REPLACE INTO images(path,folder,name,ext,size,mtime,"
                               "favorite,seen) SELECT path,folder,name,ext,size+1,mtime,favorite,"
                               "seen FROM images WHERE rowid%9=4",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    expect_plain_searches(searches, "rows replaced by another program");
}

// A build of the search index left half done (the program ended during a first scan) keeps the
// rows it holds in step while rows on both sides of its mark are added, renamed and removed, and
// the next build goes on from the mark.
TEST_F(QueryEquivalence, AnUnfinishedIndexBuildGoesOnFromWhereItStopped) {
    std::mt19937 random(37);
    fill(random);
    {
        Connection db = library.connect();
        db.execute(
            "DROP TRIGGER image_text_insert; DROP TRIGGER image_text_delete;"
            "DROP TRIGGER image_text_update; DROP TABLE image_text;");
        db.execute(SEARCH_BUILD);
        db.execute(
            "INSERT INTO image_text_build(rowid,name,folder) SELECT rowid,lower(name),"
            "lower(folder) FROM images WHERE rowid<=700;"
            "UPDATE image_text_build_state SET upto=700;"
            "INSERT INTO images(path,folder,name,ext,size,mtime,seen) VALUES"
            "('/fotos/nova_img.jpg','/fotos','nova_img.jpg','jpg',1,1,'1');"
            "UPDATE images SET name='Trocada'||rowid||'.jpg',path=folder||'/Trocada'||rowid||'.jpg'"
            " WHERE rowid%13=5 AND folder<>'/';"
            "UPDATE images SET folder='/movidas',path='/movidas/'||name WHERE rowid%17=3;"
            "DELETE FROM images WHERE rowid%19=2;");
    }
    const QStringList searches = {"img",     "trocada", "trocada5", "movidas", "nova_img",
                                  "fotos/v", "praia",   "ção",      "jpg",     "a"};
    expect_plain_searches(searches, "half built");
    library.build_indexes();
    EXPECT_EQ(testing::scalar(library,
                              "SELECT count(*) FROM sqlite_master WHERE name LIKE "
                              "'image_text_build%'")
                  .toInt(),
              0);
    expect_plain_searches(searches, "built");
}

// Counts and page edges remembered by a running reader are not taken for a file put in the
// catalogue's place at the same change count: another catalogue copied or renamed over it, or a
// copy of this one from before changes that went another way since.
TEST_F(QueryEquivalence, ACatalogueReplacedUnderAReaderGivesThePlainResult) {
    std::mt19937 random(23);
    fill(random);
    library.build_indexes();
    QTemporaryDir elsewhere;
    const QStringList searches = {"", "img", "a", "fotos", "praia"};
    std::vector<QueryOptions> views;
    for (const QString& search : searches) {
        views.push_back({.search = search, .limit = 25});
        views.push_back({.search = search, .favorite = true, .order = "name", .limit = 10});
        views.push_back({.search = search, .order = "size", .limit = 30, .folder = "/fotos"});
        views.push_back({.search = search, .limit = 20, .date_from = "2018-11-03"});
    }
    // Every view's first pages, read the way the gallery steps through them.
    auto read_views = [&] {
        for (QueryOptions o : views) {
            for (o.page = 0; o.page < 3; ++o.page) library.query(o);
        }
    };
    auto expect_views = [&](const char* state) {
        for (QueryOptions o : views) {
            for (o.page = 2; o.page >= 0; --o.page) {
                SCOPED_TRACE(QString("%1: '%2' favorite %3 order %4 page %5")
                                 .arg(state, o.search)
                                 .arg(o.favorite)
                                 .arg(o.order)
                                 .arg(o.page)
                                 .toStdString());
                expect_plain_result(library, o);
            }
        }
    };
    auto change_count = [](const Library& target) {
        return testing::scalar(target, "SELECT count FROM image_changes").toLongLong();
    };
    // Another catalogue whose change count is made the same as this one's.
    auto other_catalogue = [&](const QString& file) {
        const Library other(file);
        std::mt19937 other_random(29);
        fill_into(other, other_random);
        other.build_indexes();
        Connection db = other.connect();
        Statement same = db.prepare("UPDATE image_changes SET count=?");
        same.bind(1, change_count(library));
        same.run();
    };
    auto copy_over = [&](const QString& from) {
        testing::write_file(library.path(), testing::read_file(from));  // the same file, new bytes
    };

    read_views();
    other_catalogue(elsewhere.filePath("copied.sqlite3"));
    copy_over(elsewhere.filePath("copied.sqlite3"));
    expect_views("another catalogue copied over");

    read_views();
    other_catalogue(elsewhere.filePath("renamed.sqlite3"));
    ASSERT_EQ(::rename(QFile::encodeName(elsewhere.filePath("renamed.sqlite3")).constData(),
                       QFile::encodeName(library.path()).constData()),
              0);
    expect_views("another catalogue renamed over");

    // A copy of this catalogue; then rows removed here, and in the copy as many rows added.
    const QString backup = elsewhere.filePath("backup.sqlite3");
    testing::write_file(backup, testing::read_file(library.path()));
    {
        Connection db = library.connect();
        db.execute("DELETE FROM images WHERE rowid IN (SELECT rowid FROM images LIMIT 3)");
    }
    const qint64 after_removal = change_count(library);
    read_views();
    {
        const Library copy(backup);
        Connection db = copy.connect();
        db.execute(
            "INSERT INTO images(path,folder,name,ext,size,mtime,favorite,seen) VALUES"
            "('/fotos/img_n1.jpg','/fotos','img_n1.jpg','jpg',9,1541300400000000000,1,'1'),"
            "('/fotos/img_n2.jpg','/fotos','img_n2.jpg','jpg',9,1541300400000000000,1,'1'),"
            "('/fotos/img_n3.jpg','/fotos','img_n3.jpg','jpg',9,1541300400000000000,1,'1')");
        ASSERT_EQ(change_count(copy), after_removal);
    }
    copy_over(backup);
    expect_views("a copy restored that went another way");
}

}  // namespace
}  // namespace orvane::library
