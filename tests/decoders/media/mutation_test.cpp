// Damaged copies of the media fixtures: decode and thumbnail must answer with a picture or with
// their error, never crash or throw.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "decoders/decode.h"
#include "decoders/thumbnail.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

// An unreadable fixture gives an empty array, which the assert in check_mutations reports.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Even rounds cut the file at evenly spread points, size × (round + 1) / (rounds + 1): with 40
// rounds, round 0 keeps size/41. Odd rounds flip one to seven random bits. The generator is seeded
// from the fixture name, and the temporary file keeps the fixture's extension because format
// handling follows the extension.
void check_mutations(const char* name, int rounds) {
    const QByteArray original =
        read_all(testing::fixture(QStringLiteral("media/") + QLatin1String(name)));
    ASSERT_FALSE(original.isEmpty()) << name;
    QTemporaryDir dir;
    const QString path =
        dir.filePath(QStringLiteral("mutant.") + QString::fromLatin1(name).section('.', -1));
    QRandomGenerator random(std::hash<std::string>{}(name));
    const int size = static_cast<int>(original.size());
    for (int round = 0; round < rounds; ++round) {
        QByteArray mutated = original;
        if (round % 2 == 0) {
            mutated.truncate(size * (round + 1) / (rounds + 1));  // cuts spread over the file
        } else {
            for (int flips = 0; flips < 1 + round % 7; ++flips) {
                const int at = random.bounded(size);
                mutated[at] = static_cast<char>(mutated[at] ^ (1 << random.bounded(8)));
            }
        }
        // Truncate matters: the file is reused each round, and a shorter mutant must not keep the
        // previous round's tail.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(mutated);
        file.close();

        // A successful decode must have a non-null first frame and at least the file and image
        // sections; a failed one must carry error text. The thumbnail may be null, but when it
        // exists it fits in 64 × 64.
        const Decoded record = decode(path);
        if (record.ok()) {
            EXPECT_FALSE(record.frames.first().isNull()) << name << " round " << round;
            EXPECT_GE(record.info.size(), 2u) << name << " round " << round;
        } else {
            EXPECT_FALSE(record.error.isEmpty()) << name << " round " << round;
        }
        const QImage small = thumbnail(path, 64);
        if (!small.isNull()) {
            EXPECT_LE(small.width(), 64) << name << " round " << round;
            EXPECT_LE(small.height(), 64) << name << " round " << round;
        }
    }
}

TEST(Mutations, RawFixtures) {
    check_mutations("landscape.dng", 40);
    check_mutations("portrait.dng", 20);
}

TEST(Mutations, PdfGifAndJpegFixtures) {
    check_mutations("three_pages.pdf", 30);
    check_mutations("orientation6.jpg", 30);
    check_mutations("anim.gif", 20);
}

}  // namespace
}  // namespace orvane::decoders
