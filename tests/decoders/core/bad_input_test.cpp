#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "decoders/decode.h"
#include "support/test_paths.h"

using namespace orvane::decoders;

namespace {

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Each mutation of a fixture's bytes.
struct Mutation {
    const char* name;
    QByteArray (*apply)(const QByteArray&);
};

const Mutation MUTATIONS[] = {
    {"empty", [](const QByteArray&) { return QByteArray(); }},
    {"header_only", [](const QByteArray& b) { return b.left(16); }},
    {"half", [](const QByteArray& b) { return b.left(b.size() / 2); }},
    {"last_byte_gone", [](const QByteArray& b) { return b.left(b.size() - 1); }},
    {"flipped_early",
     [](const QByteArray& b) {
         QByteArray m = b;
         for (qsizetype i = 8; i < m.size() && i < 64; i += 7)
             m[i] = static_cast<char>(m[i] ^ 0x5a);
         return m;
     }},
    {"flipped_spread",
     [](const QByteArray& b) {
         QByteArray m = b;
         for (qsizetype i = m.size() / 3; i < m.size(); i += 13) m[i] = static_cast<char>(~m[i]);
         return m;
     }},
};

}  // namespace

// Every mutation of every fixture either decodes or gives the error record; nothing escapes.
TEST(BadInput, MutatedFixturesNeverEscapeDecode) {
    QTemporaryDir dir;
    const QDir fixtures(orvane::testing::fixture(QStringLiteral("core")));
    const QStringList names = fixtures.entryList({QStringLiteral("*.*")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(".py"))) continue;
        const QByteArray original = read_all(fixtures.filePath(name));
        for (const Mutation& mutation : MUTATIONS) {
            const QString path =
                write_file(dir, QString::fromLatin1(mutation.name) + QLatin1Char('_') + name,
                           mutation.apply(original));
            const Decoded record = decode(path);
            EXPECT_EQ(record.ok(), record.error.isEmpty()) << path.toStdString();
            if (!record.ok()) {
                EXPECT_EQ(record.error,
                          QStringLiteral("Formato não reconhecido ou arquivo danificado."));
                EXPECT_TRUE(record.frames.isEmpty());
            }
            if (record.page_loader) {
                for (int page = 0; page < record.page_count; ++page) {
                    try {
                        record.page_loader(page);
                    } catch (const std::exception&) {
                        // a broken page fails its own call; the caller handles it
                    }
                }
            }
        }
    }
}

TEST(BadInput, FolderAndMissingFileAndZeroBytes) {
    QTemporaryDir dir;
    for (const QString& path : {dir.path(), dir.filePath(QStringLiteral("nao-existe.jpg")),
                                write_file(dir, QStringLiteral("vazio.png"), QByteArray())}) {
        const Decoded record = decode(path);
        EXPECT_FALSE(record.ok()) << path.toStdString();
        EXPECT_EQ(record.error, QStringLiteral("Formato não reconhecido ou arquivo danificado."));
    }
}

TEST(BadInput, UnreadableFile) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: permissions do not stop reading";
    QTemporaryDir dir;
    const QString path =
        write_file(dir, QStringLiteral("fechado.png"),
                   read_all(orvane::testing::fixture(QStringLiteral("core/opaque_rgba.png"))));
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_FALSE(decode(path).ok());
}

// A PNG header that claims 100,000 x 100,000 pixels over a few bytes of data.
TEST(BadInput, HugeClaimedSizeFailsCleanly) {
    QByteArray png = read_all(orvane::testing::fixture(QStringLiteral("core/opaque_rgba.png")));
    ASSERT_GT(png.size(), 33);
    const uint32_t side = 100000;
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((side >> (24 - 8 * i)) & 0xff);
        png[20 + i] = static_cast<char>((side >> (24 - 8 * i)) & 0xff);
    }
    QTemporaryDir dir;
    const Decoded record = decode(write_file(dir, QStringLiteral("gigante.png"), png));
    EXPECT_FALSE(record.ok());
}

// A CMYK document with alpha made libvips' ImageMagick bridge abort the whole process.
TEST(BadInput, PhotoshopCmykWithAlphaDoesNotTakeTheProcessDown) {
    ORVANE_REQUIRE_SAMPLES();
    const Decoded record = decode(orvane::testing::samples_dir() + QStringLiteral("/psd/cmyka-8bits.psd"));
    EXPECT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("Photoshop (PSD)"));
}
