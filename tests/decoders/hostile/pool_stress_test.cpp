#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Computations that end early - a piece that fails, a decode given up while its pixels are made -
// run a thousand times each with eight libvips workers asked for: every one ends with its error,
// and the process is never aborted by libvips' pool.
TEST(LibvipsPool, ComputationsEndingEarlyNeverAbortNorLoseTheirError) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("8"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(POOL_STRESS_CHILD), {QStringLiteral("1000")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(240'000)) << "the child ran out of time";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.right(2000).toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.right(2000).toStdString();
    EXPECT_TRUE(output.contains("done")) << output.right(2000).toStdString();
}

}  // namespace
