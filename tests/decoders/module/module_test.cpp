#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/log.h"
#include "decoders/codec_module.h"
#include "support/test_paths.h"

// LeakSanitizer of this toolchain can fault while it walks the thread-local storage of a library
// loaded at run time; this program loads one, so it checks for memory errors but not for leaks.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

using namespace orvane;
using decoders::codec_module;

namespace {

QString fixture(const char* name) {
    return orvane::testing::fixture(QString::fromUtf8(name));
}

QString write_text(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

}  // namespace

// Every operation crosses into the loaded module and comes back with the module's answer; its
// log records land in the program's log.
TEST(CodecModule, LoadedModuleAnswersEveryOperation) {
    QTemporaryDir dir;
    const QString log_path = dir.filePath(QStringLiteral("log.txt"));
    app::set_log_file(log_path);
    const decoders::CodecModule& module = codec_module();

    const decoders::Decoded png = module.decode(fixture("core/grey16.png"), {});
    ASSERT_TRUE(png.ok()) << png.error.toStdString();
    EXPECT_EQ(png.format_name, QStringLiteral("PNG"));

    const QImage thumb = module.thumbnail(fixture("core/orient6.jpg"), 32);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_LE(std::max(thumb.width(), thumb.height()), 32);

    const decoders::ExifFacts facts = module.exif_facts(fixture("library/dated_gps.jpg"), {});
    EXPECT_TRUE(facts.found);
    EXPECT_TRUE(facts.capture_text.has_value());
    EXPECT_TRUE(facts.has_position && facts.latitude && facts.longitude);
    EXPECT_FALSE(module.exif_facts(fixture("library/no_exif.jpg"), {}).capture_text.has_value());

    QImage red(7, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString written = dir.filePath(QStringLiteral("red.png"));
    module.write_image(red, QStringLiteral("PNG"), written);
    const decoders::Decoded back = module.decode(written, {});
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(back.frames.first().size(), QSize(7, 5));
    EXPECT_EQ(back.frames.first().pixelColor(3, 2), QColor(Qt::red));
    EXPECT_THROW(module.write_image(red, QStringLiteral("PNG"),
                                    dir.filePath(QStringLiteral("no/such/folder/red.png"))),
                 std::exception);

    const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(QFile::copy(fixture("core/orient6.jpg"), turned));
    module.save_turned(turned, 90, false, false, true);
    EXPECT_TRUE(module.decode(turned, {}).ok());

    // A file no codec reads: the module logs why at INFO, through the program's log.
    const QString text = write_text(dir, "texto.png", "not an image at all");
    EXPECT_FALSE(module.decode(text, {}).ok());
    app::set_log_file({});
    QFile log(log_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll()).contains(QStringLiteral("falha ao abrir ") + text));
}

TEST(CodecModule, FilesThatAreNotTheModuleAreRefused) {
    QTemporaryDir dir;
    const QString text = write_text(dir, "orvane-codecs.so", "not a library");
    for (const QString& path : {dir.filePath(QStringLiteral("missing.so")), text}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_EQ(decoders::open_codec_module(path, error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}
