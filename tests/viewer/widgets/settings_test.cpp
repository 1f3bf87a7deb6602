/*
 * Checks that Settings keeps its values in an INI file inside the data directory and reads each
 * key back with the type of its DEFAULTS entry, falling back to that default when stored text is
 * malformed. It also checks that lists are stored as one JSON text produced by list_to_json. The
 * fixture points the data directory at a fresh temporary directory in SetUp, so every Settings
 * built inside a test shares that one file. The write_ini and read_ini helpers reach the file
 * directly, bypassing Settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/data_dir.h"
#include "settings/settings.h"

namespace orvane::viewer {
namespace {

class SettingsFile : public ::testing::Test {
  protected:
    // The override has to be in place before any Settings is constructed, because the first test
    // expects the file name to lie inside this directory.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        orvane::app::set_data_dir_override(dir.path());
    }
    // Clearing the override lets tests without this fixture resolve the data directory normally,
    // instead of through a path that QTemporaryDir deletes on destruction.
    void TearDown() override { orvane::app::set_data_dir_override(std::nullopt); }

    QString path() const { return dir.filePath(QStringLiteral("configuracoes.ini")); }

    // Truncate guarantees each loop case starts from exactly the bytes given. A failed ASSERT here
    // returns only from this helper, not from the test.
    void write_ini(const QByteArray& contents) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
    }

    // A missing file yields an empty array, so a later contains() check fails instead of erroring.
    QByteArray read_ini() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// The count of 18 is pinned so that adding a default forces this test to be revisited. The typeId
// check catches a value that compares equal but has the wrong type, such as the string "4" against
// the int 4.
TEST_F(SettingsFile, FreshDirectoryReadsEveryDefaultWithItsType) {
    Settings s;
    EXPECT_EQ(s.q.fileName(), path());
    EXPECT_EQ(s.q.format(), QSettings::IniFormat);
    ASSERT_EQ(DEFAULTS.size(), 18);
    for (auto it = DEFAULTS.begin(); it != DEFAULTS.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QVariant v = s.get(it.key());
        EXPECT_EQ(v.typeId(), it.value().typeId());
        EXPECT_EQ(v, it.value());
    }
    EXPECT_EQ(s.get_int(QStringLiteral("slide_interval")), 4);
    EXPECT_EQ(s.get_int(QStringLiteral("gallery_card_width")), 220);
    EXPECT_EQ(s.get_string(QStringLiteral("background")), QStringLiteral("escuro"));
    EXPECT_EQ(s.get_string(QStringLiteral("sort_key")), QStringLiteral("nome"));
    EXPECT_EQ(s.get_string(QStringLiteral("tags_write_to")), QStringLiteral("arquivo"));
    EXPECT_TRUE(s.get_bool(QStringLiteral("wheel_zooms")));
    EXPECT_FALSE(s.get_bool(QStringLiteral("show_info")));
    EXPECT_TRUE(s.get_list(QStringLiteral("recent")).isEmpty());
    // resume_after_update has no usable default, so an unset key reads as an invalid QVariant.
    EXPECT_FALSE(s.get(QStringLiteral("resume_after_update")).isValid());
    EXPECT_FALSE(QFile::exists(path()));  // reading writes nothing
}

// The recent list holds a comma, an embedded quote, backslashes and non-Latin text, which
// exercises both the JSON escaping and the reload. Instance a syncs to write, instance b syncs to
// reread, and c is built fresh after both are gone.
TEST_F(SettingsFile, WrittenValuesReadBackTypedInThisAndAnotherInstance) {
    const QStringList recent = {QStringLiteral("/fotos/férias, praia/Ação \"1\".jpg"),
                                QStringLiteral("C:\\Usuários\\ana\\img.png"),
                                QStringLiteral("/tmp/日本.png")};
    {
        Settings a;
        Settings b;  // several instances at once
        a.set(QStringLiteral("slide_interval"), 7);
        a.set(QStringLiteral("wrap"), false);
        a.set(QStringLiteral("show_info"), true);
        a.set(QStringLiteral("background"), QStringLiteral("xadrez"));
        a.set(QStringLiteral("recent"), recent);
        a.set(QStringLiteral("resume_after_update"), QStringLiteral("/img/a.jpg"));
        EXPECT_EQ(a.get(QStringLiteral("slide_interval")), QVariant(7));
        EXPECT_EQ(a.get_list(QStringLiteral("recent")), recent);
        a.q.sync();
        b.q.sync();
        EXPECT_EQ(b.get(QStringLiteral("slide_interval")), QVariant(7));
        EXPECT_EQ(b.get(QStringLiteral("wrap")), QVariant(false));
        EXPECT_EQ(b.get_list(QStringLiteral("recent")), recent);
    }
    Settings c;
    EXPECT_EQ(c.get(QStringLiteral("slide_interval")), QVariant(7));
    // After a reload the value comes from INI text, yet it must still read as Int.
    EXPECT_EQ(c.get(QStringLiteral("slide_interval")).typeId(), QMetaType::Int);
    EXPECT_EQ(c.get(QStringLiteral("wrap")), QVariant(false));
    EXPECT_EQ(c.get(QStringLiteral("show_info")), QVariant(true));
    EXPECT_EQ(c.get_string(QStringLiteral("background")), QStringLiteral("xadrez"));
    EXPECT_EQ(c.get_list(QStringLiteral("recent")), recent);
    EXPECT_EQ(c.get(QStringLiteral("resume_after_update")).toString(),
              QStringLiteral("/img/a.jpg"));

    // The list is stored as one JSON text with the usual separators, accents unescaped.
    const QString raw = c.q.value(QStringLiteral("recent")).toString();
    // The comma inside the first path stays inside the JSON string. The separator between elements
    // is a comma followed by a space, and the inner quote is written as a backslash escape.
    EXPECT_TRUE(raw.startsWith(QStringLiteral("[\"/fotos/férias, praia/Ação \\\"1\\\".jpg\", ")))
        << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("\"/tmp/日本.png\"]")));
    EXPECT_TRUE(raw.contains(QStringLiteral("C:\\\\Usuários\\\\ana")));
    EXPECT_TRUE(read_ini().contains("wrap=false"));
    EXPECT_TRUE(read_ini().contains("slide_interval=7"));
}

// One hand-written INI line together with the value and type that get() must return for its key.
struct RawCase {
    const char* line;  // the INI line under [General]
    const char* key;
    QVariant expected;
};

// The cases below define the read rules. An int accepts a quoted value with surrounding spaces and
// a negative sign, but a fraction, empty text, letters, overflow, hex or a comma list falls back
// to the default (4 or 220). Only exact lowercase "true" or "1" is true; any other text reads
// false, not the default. Lists take a JSON array or an unquoted comma list, and anything else
// gives an empty list. Plain strings are kept verbatim, even when they are not one of the listed
// choices.
TEST_F(SettingsFile, HandEditedValuesFollowTheReadRules) {
    const RawCase cases[] = {
        {"slide_interval=7", "slide_interval", 7},
        {"slide_interval=7.5", "slide_interval", 4},
        {"slide_interval=", "slide_interval", 4},
        {"slide_interval=abc", "slide_interval", 4},
        {"slide_interval=\" 12 \"", "slide_interval", 12},
        {"slide_interval=-3", "slide_interval", -3},
        {"slide_interval=99999999999999999999", "slide_interval", 4},
        {"slide_interval=1, 2", "slide_interval", 4},
        {"gallery_card_width=0x10", "gallery_card_width", 220},
        {"wrap=true", "wrap", true},
        {"wrap=1", "wrap", true},
        {"wrap=True", "wrap", false},
        {"wrap=TRUE", "wrap", false},
        {"wrap=yes", "wrap", false},
        {"wrap=", "wrap", false},
        {"wrap=false", "wrap", false},
        {"wrap=2", "wrap", false},
        {"show_info=1", "show_info", true},
        {"recent=not json", "recent", QVariantList{}},
        {"recent=\"[\\\"a\\\", \"", "recent", QVariantList{}},
        {"recent=\"{\\\"a\\\": 1}\"", "recent", QVariantList{}},
        {"recent=\"[\\\"x\\\", \\\"y\\\"]\"", "recent", QVariantList{"x", "y"}},
        {"recent=a, b", "recent", QVariantList{"a", "b"}},
        {"recent=", "recent", QVariantList{}},
        {"background=roxo", "background", "roxo"},
        {"sort_key=tamanho", "sort_key", "tamanho"},
        {"slide_interval=@Variant(\\0\\0\\0\\x7f\\xff)", "slide_interval", 4},
        {"wrap=@Variant(\\0\\0)", "wrap", false},
        {"recent=@ByteArray(\\xff\\xfe)", "recent", QVariantList{}},
    };
    // Each iteration rewrites the file and builds a new Settings, so no case sees values left over
    // from the previous one.
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.line);
        write_ini(QByteArray("[General]\n") + c.line + "\n");
        Settings s;
        const QVariant v = s.get(QString::fromLatin1(c.key));
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
    }
}

// Each file must load without crashing and must still give defaults for the keys it does not
// validly set.
TEST_F(SettingsFile, DamagedFilesReadAsDefaultsWithoutFailing) {
    const QByteArray files[] = {
        "[General]\nslide_interval=1",                 // cut after a digit: still a value
        "[General]\nslide_interval",                   // cut inside a key
        "[Gen",                                        // cut inside a section header
        "\xff\xfe\x00\x01garbage\x00\n=\n==\n[\n]\n",  // binary noise
        QByteArray(4096, '\0'),
        "[General]\nrecent=\"[\\\"unterminated\n",
    };
    for (const QByteArray& contents : files) {
        write_ini(contents);
        Settings s;
        EXPECT_TRUE(s.get(QStringLiteral("wheel_zooms")).toBool());
        const int interval = s.get_int(QStringLiteral("slide_interval"));
        // An interval of 1 is also accepted, because the first file, though cut short, still holds
        // a complete line slide_interval=1.
        EXPECT_TRUE(interval == 4 || interval == 1);
        EXPECT_TRUE(s.get_list(QStringLiteral("recent")).isEmpty());
        // The store stays usable: a write after a damaged read works.
        s.set(QStringLiteral("slide_interval"), 9);
        EXPECT_EQ(s.get_int(QStringLiteral("slide_interval")), 9);
    }
}

// A value set in this process goes through the same conversion as one read from the file. For
// example, 2 and "True" read false while "1" reads true, " 8 " is trimmed to 8, 5.0 becomes 5, and
// 4.5 falls back to 4.
TEST_F(SettingsFile, ValuesSetInThisProcessReadAsTheyWillAfterReload) {
    Settings s;
    const std::pair<QVariant, QVariant> bool_cases[] = {
        {QVariant(1), QVariant(true)},    {QVariant(2), QVariant(false)},
        {QVariant("1"), QVariant(true)},  {QVariant("True"), QVariant(false)},
        {QVariant(true), QVariant(true)}, {QVariant(1.0), QVariant(false)},
    };
    for (const auto& [stored, expected] : bool_cases) {
        s.set(QStringLiteral("confirm_delete"), stored);
        EXPECT_EQ(s.get(QStringLiteral("confirm_delete")), expected)
            << stored.toString().toStdString();
    }
    const std::pair<QVariant, int> int_cases[] = {
        {QVariant(12), 12}, {QVariant(" 8 "), 8}, {QVariant(5.0), 5},
        {QVariant(4.5), 4}, {QVariant("x"), 4},   {QVariant(QStringList{"1", "2"}), 4},
    };
    for (const auto& [stored, expected] : int_cases) {
        s.set(QStringLiteral("slide_interval"), stored);
        EXPECT_EQ(s.get(QStringLiteral("slide_interval")), QVariant(expected))
            << stored.toString().toStdString();
    }
    // The raw JSON holds a number, a string and a null. get_list keeps only the one string, while
    // get() still returns all three elements.
    s.q.setValue(QStringLiteral("recent"), QStringLiteral("[1, \"a\", null]"));
    EXPECT_EQ(s.get_list(QStringLiteral("recent")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(s.get(QStringLiteral("recent")).toList().size(), 3);
}

// A path beneath /dev/null can never become a directory, so the store cannot be created on disk.
// Values then live only in memory, and sync() reports an error status. The variable is restored
// afterwards so later tests see the original environment.
TEST(SettingsWithoutDataDirectory, KeepsValuesInMemoryAndWritesNowhere) {
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/dev/null/no-such-place");
    {
        Settings s;  // the data directory cannot be made: construction still succeeds
        EXPECT_TRUE(s.get_bool(QStringLiteral("wrap")));
        s.set(QStringLiteral("slide_interval"), 11);
        EXPECT_EQ(s.get_int(QStringLiteral("slide_interval")), 11);
        s.q.sync();
        EXPECT_NE(s.q.status(), QSettings::NoError);
    }
    qputenv("XDG_STATE_HOME", saved);
}

TEST(ListJson, SeparatorsEscapesAndUnicode) {
    const std::pair<QVariantList, QString> cases[] = {
        {{}, QStringLiteral("[]")},
        {{"a"}, QStringLiteral("[\"a\"]")},
        {{"a", "b"}, QStringLiteral("[\"a\", \"b\"]")},
        {{"ção"}, QStringLiteral("[\"ção\"]")},
        {{"q\"b\\"}, QStringLiteral("[\"q\\\"b\\\\\"]")},
        {{"l\n\t\x01"}, QStringLiteral("[\"l\\n\\t\\u0001\"]")},
        {{1, true, QVariant()}, QStringLiteral("[1, true, null]")},
        {{QVariantMap{{"k", "v"}}}, QStringLiteral("[{\"k\": \"v\"}]")},
    };
    for (const auto& [list, json] : cases) {
        EXPECT_EQ(list_to_json(list), json);
    }
}

}  // namespace
}  // namespace orvane::viewer
