/*
 * Checks the logging. format_record builds a timestamped line with the level and logger name.
 * Logger writes records at INFO and above to the file set by set_log_file. RotatingLogFile moves
 * the current file to numbered backups before a write would reach its byte limit. Each test points
 * the log at a temporary file and sets an empty path again before reading the file back.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "base/log.h"
#include "base/rotating_log_file.h"

using namespace orvane::app;

namespace {

// Returns the file's lines, or an empty list when the file cannot be opened. SkipEmptyParts drops
// the empty item after the final newline.
QStringList lines_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

TEST(Log, RecordLineFormat) {
    const QString line = format_record(LogLevel::Warning, QStringLiteral("orvanephotos.window"),
                                       QStringLiteral("olá"));
    // Date and time with a comma before three millisecond digits, then the level name, the logger
    // name and a colon.
    const QRegularExpression pattern(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} WARNING orvanephotos\.window: olá$)"));
    EXPECT_TRUE(pattern.match(line).hasMatch()) << line.toStdString();
}

TEST(Log, ThresholdIsInfoAndStackTracesKeepTheirLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane-photos.log"));
    set_log_file(path);
    const Logger logger(QStringLiteral("orvanephotos"));
    logger.debug(QStringLiteral("não aparece"));
    logger.info(QStringLiteral("aparece"));
    // The second line of a multi-line message is written as it is, with no timestamp or level
    // prefix, so a stack trace keeps its lines.
    logger.error(QStringLiteral("linha 1\nlinha 2"));
    set_log_file({});
    const QStringList lines = lines_of(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" INFO orvanephotos: aparece")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" ERROR orvanephotos: linha 1")));
    EXPECT_EQ(lines[2], QStringLiteral("linha 2"));
}

TEST(Log, RotatesBeforeReachingTheLimitAndKeepsTwoBackups) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane-photos.log"));
    {
        // Byte limit of 100 and two backups.
        RotatingLogFile log(path, 100, 2);
        const QString line(49, QLatin1Char('a'));  // 50 bytes with the line end
        for (int i = 0; i < 7; ++i) ASSERT_TRUE(log.write_line(line));
    }
    // 50 + 50 reaches 100, so each file holds one line; seven lines leave three files.
    EXPECT_EQ(QFileInfo(path).size(), 50);
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".1")).size(), 50);
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".2")).size(), 50);
    // Older lines go beyond the two backups, so of the seven lines written only three remain.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".3")));
    const QStringList names = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(names.size(), 3);
}

TEST(Log, ManyThreadsNeverInterleaveLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane-photos.log"));
    set_log_file(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            const Logger logger(QStringLiteral("orvanephotos.decoders"));
            // 4 threads × 200 lines = 800. A line cut or joined by another thread would lack the
            // end marker or change the count.
            for (int i = 0; i < 200; ++i)
                logger.info(QStringLiteral("thread %1 line %2 end").arg(t).arg(i));
        });
    }
    for (auto& thread : threads) thread.join();
    set_log_file({});
    const QStringList lines = lines_of(path);
    ASSERT_EQ(lines.size(), 800);
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(" end"))) << line.toStdString();
}
