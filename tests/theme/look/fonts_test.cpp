#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>

namespace {

// The four files the launch registers, each a usable face of the Inter family.
TEST(Fonts, TheFourInterFilesLoadWithTheirWeights) {
    const QDir fonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    ASSERT_TRUE(fonts.exists(QStringLiteral("OFL.txt")));
    const std::pair<const char*, const char*> files[] = {
        {"Inter-Regular.ttf", "Regular"},
        {"Inter-SemiBold.ttf", "Semi Bold"},
        {"Inter-Bold.ttf", "Bold"},
        {"Inter-ExtraBold.ttf", "Extra Bold"},
    };
    for (const auto& [file, style] : files) {
        SCOPED_TRACE(file);
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(QString::fromLatin1(file)));
        ASSERT_GE(id, 0);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Inter")));
        EXPECT_TRUE(
            QFontDatabase::styles(QStringLiteral("Inter")).contains(QString::fromLatin1(style)))
            << QFontDatabase::styles(QStringLiteral("Inter")).join(QLatin1Char('|')).toStdString();
    }
}

}  // namespace
