// Entries named like photos that are no regular file (a named pipe, a folder, a device) fail like
// any unreadable file, at once: nothing waits for a writer that never comes.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "decoders/decode.h"
#include "decoders/metadata/exif_reader.h"
#include "decoders/thumbnail.h"
#include "support/named_pipe.h"

using namespace orvane::decoders;
using orvane::testing::NamedPipe;

// A named pipe opened for reading blocks until some writer opens its other end, and none ever does
// here; the .jpg name makes the pipe look like a photo to every reader.
TEST(SpecialFiles, EveryReaderRefusesAPipeWithoutWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const NamedPipe pipe(dir.filePath(QStringLiteral("cano.jpg")));
    ASSERT_TRUE(pipe.made());

    struct Case {
        const char* name;
        // Each case turns one reader's own failure result into true: a not-ok Decoded, a null
        // thumbnail or an empty optional.
        bool (*refuses)(const QString& path);
    };
    const Case cases[] = {
        {"decode", [](const QString& p) { return !decode(p, {}).ok(); }},
        {"thumbnail", [](const QString& p) { return thumbnail(p, 128).isNull(); }},
        {"exif reader", [](const QString& p) { return !ExifReader::from_file(p).has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // refused starts false and is set only inside the call, so a reader that accepts the pipe
        // fails the next check.
        bool refused = false;
        EXPECT_TRUE(pipe.returns_without_writer([&] { refused = c.refuses(pipe.path()); }))
            << "blocked on the pipe";
        EXPECT_TRUE(refused);
    }
}

// A pipe, a folder named pasta.jpg and /dev/zero, a device whose reads never end, must each give
// the same message as a damaged file.
TEST(SpecialFiles, FoldersAndDevicesFailLikeAnyUnreadableFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const NamedPipe pipe(dir.filePath(QStringLiteral("cano.png")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.jpg")));
    for (const QString& path :
         {pipe.path(), dir.filePath(QStringLiteral("pasta.jpg")), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        Decoded record;
        // The folder and the device also run inside the pipe's wrapper, so a hang on any of the
        // three paths is caught.
        EXPECT_TRUE(pipe.returns_without_writer([&] { record = decode(path, {}); }));
        EXPECT_FALSE(record.ok());
        EXPECT_EQ(record.error, QStringLiteral("Formato não reconhecido ou arquivo danificado."));
    }
}
