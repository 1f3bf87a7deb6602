/*
 * Checks that a refused, failed or interrupted save leaves the target file byte for byte as it was
 * and leaves no hidden temporary file behind. The tests call replace_atomically and save_turned
 * directly. The harsher cases, a file size limit and a kill in the middle of a save, run in a
 * child copy of this test program, steered by the ORVANE_SAVE_CHILD variable that child_hook reads
 * during static initialisation. Each test works in its own QTemporaryDir, and after every case
 * temp_files looks there for leftovers.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <turbojpeg.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "decoders/codec/codec_image.h"
#include "saving_support.h"
#include "writers/atomic_replace.h"
#include "writers/in_place_save.h"

using namespace orvane::viewer;
using namespace orvane::testing;

namespace {

#ifndef _WIN32
// The child processes of the tests below: the test program started again with
// ORVANE_SAVE_CHILD set runs one job before the tests and leaves.
//   fsize <path> <bytes>: saves a turn of path with files limited to that size (a full disk).
//   loop <path>: turns path by a quarter, again and again, until it is killed.
int child_main(const QStringList& job) {
    // The limit comes from the job, so the parent decides how much the child may write; with
    // "4096", any file that grows past 4 KiB cannot be written.
    if (job.size() == 3 && job[0] == QLatin1String("fsize")) {
        // With SIGXFSZ ignored, a write past the limit no longer kills the process but fails with
        // EFBIG, the error the save must turn into a SaveError.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(job[2].toLongLong()), rlim_t(job[2].toLongLong())};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 0 means the save failed and printed its reason; 1 means it succeeded despite
        // the limit, and 2 below means the job was not understood, so the parent can tell the
        // three apart.
        try {
            save_turned(job[1], 90, false, false);
        } catch (const SaveError& error) {
            printf("SaveError: %s\n", error.what());
            return 0;
        }
        return 1;
    }
    if (job.size() == 2 && job[0] == QLatin1String("loop")) {
        // Each finished save prints one line and flushes it at once, so the parent, reading the
        // pipe, knows that a whole save has completed before it picks a moment to kill.
        for (;;) {
            save_turned(job[1], 90, false, false);
            printf("saved\n");
            fflush(stdout);
        }
    }
    return 2;
}

// Runs before main as a static initialiser. With no job in the environment it does nothing and the
// tests run as usual; with one, the job's fields are split on newlines, the separator start_child
// joins them with.
const int child_hook = [] {
    const QByteArray job = qgetenv("ORVANE_SAVE_CHILD");
    if (job.isEmpty()) return 0;
    const int code = child_main(QString::fromUtf8(job).split(QLatin1Char('\n')));
    // _exit neither flushes stdio buffers nor runs static destructors, so the output is flushed by
    // hand first; leaving here also keeps the child from going on into the test runner.
    std::fflush(stdout);
    _exit(code);
    return 0;
}();

QProcess* start_child(const QStringList& job, QObject* parent = nullptr) {
    auto* child = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANE_SAVE_CHILD", job.join('\n'));
    child->setProcessEnvironment(env);
    // The child is this same test binary; the hook ends it before main, so the child never acts on
    // the gtest argument. The caller owns the returned process.
    child->start(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"});
    return child;
}
#endif

// A noisy JPEG (turns cannot be lossless: both sides off the block grid).
QString noisy_jpeg(const QString& path, int width, int height) {
    orvane::decoders::initialize_codec_library();
    // Three bands of Gaussian noise, the second and third being the first rotated and mirrored, so
    // the colour channels differ; noise compresses poorly, which keeps the files large.
    vips::VImage noise = vips::VImage::gaussnoise(width, height).cast(VIPS_FORMAT_UCHAR);
    noise = noise.bandjoin({noise.rot(VIPS_ANGLE_D180), noise.flip(VIPS_DIRECTION_HORIZONTAL)});
    noise.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 90));
    return path;
}

// Width and height of a JPEG that decodes completely without a warning, else nothing.
std::optional<QSize> whole_jpeg_size(const QByteArray& bytes) {
    // Reads the header for the size, then decodes every pixel into an RGB buffer of w * h * 3
    // bytes; TJFLAG_STOPONWARNING makes a truncated or corrupt stream fail instead of decoding
    // with a warning, so a partly written file yields nothing.
    tjhandle handle = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    std::optional<QSize> out;
    if (tjDecompressHeader3(handle, data, bytes.size(), &w, &h, &sub, &space) == 0) {
        std::vector<unsigned char> pixels(size_t(w) * h * 3);
        if (tjDecompress2(handle, data, bytes.size(), pixels.data(), w, 0, h, TJPF_RGB,
                          TJFLAG_STOPONWARNING) == 0)
            out = QSize(w, h);
    }
    tjDestroy(handle);
    return out;
}

class SaveFailure : public ::testing::Test {
  protected:
    QTemporaryDir dir;
};

// Three writers stand for three failures: a refusal, a partial write followed by an error, and a
// writer that returns without writing anything. replace_atomically must raise SaveError for all
// three, the last included, and after each the target keeps its old bytes and the folder holds no
// temporary file.
TEST_F(SaveFailure, AWriterThatFailsLeavesTheTargetAndNoTemporaryFile) {
    const QString target = copy_saving_fixture("aligned.jpg", dir.path());
    const QByteArray before = read_bytes(target);
    const std::vector<std::function<void(const QString&)>> writers = {
        [](const QString&) { throw SaveError("recusado"); },
        [](const QString& temp) {  // half written, then the disk is full
            QFile file(temp);
            file.open(QIODevice::WriteOnly);
            file.write("\xFF\xD8\xFF");
            throw SaveError("No space left on device");
        },
        [](const QString&) {},  // wrote nothing at all
    };
    for (const auto& write : writers) {
        EXPECT_THROW(replace_atomically(target, write), SaveError);
        EXPECT_EQ(read_bytes(target), before);
        EXPECT_TRUE(temp_files(dir.path()).isEmpty())
            << temp_files(dir.path()).join(' ').toStdString();
    }
}

// The target does not exist yet, so this also covers creating a new file. Inside the writer the
// temporary file must already sit beside the target, match the .orvanephotos-*.tmp names that
// temp_files looks for, and allow only the owner to read and write; once replace_atomically
// returns, the target holds the written bytes and the temporary name is gone.
TEST_F(SaveFailure, TheTemporaryFileIsNewOwnerOnlyAndBesideTheTarget) {
    const QString target = dir.filePath("novo.png");
    QString seen;
    replace_atomically(target, [&](const QString& temp) {
        seen = temp;
        EXPECT_EQ(QFileInfo(temp).absolutePath(), dir.path());
        EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(".orvanephotos-"));
        EXPECT_TRUE(temp.endsWith(".tmp"));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(QFile(temp).permissions() & others, QFile::Permissions());
        EXPECT_TRUE(QFile(temp).permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QFile file(temp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("conteúdo");
    });
    EXPECT_EQ(read_bytes(target), QByteArray("conteúdo"));
    EXPECT_FALSE(QFile::exists(seen));
}

// A missing file and a text file that is no image must both raise SaveError, and the text file
// must keep its contents.
TEST_F(SaveFailure, AMissingOrUnreadableFileFailsWithoutTrace) {
    EXPECT_THROW(save_turned(dir.filePath("sumiu.jpg"), 90, false, false), SaveError);
    QFile garbage(dir.filePath("lixo.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is no image at all");
    garbage.close();
    EXPECT_THROW(save_turned(garbage.fileName(), 90, false, false), SaveError);
    EXPECT_EQ(read_bytes(garbage.fileName()), QByteArray("this is no image at all"));
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
}

#ifndef _WIN32
TEST_F(SaveFailure, AReadOnlyFolderLeavesTheFileUntouched) {
    // Root is not held back by directory permission bits, so the save would succeed and the test
    // would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not bind";
    const QString target = copy_saving_fixture("aligned.jpg", dir.path());
    const QByteArray before = read_bytes(target);
    // Owner read and search only: nothing can be created in the folder, not even the temporary
    // file.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(save_turned(target, 90, false, false), SaveError);
    // Write permission comes back so that QTemporaryDir can clear the folder afterwards;
    // EXPECT_THROW never returns early, so this line always runs.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(read_bytes(target), before);
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
}

TEST_F(SaveFailure, AFullDiskLeavesTheFileUntouched) {
    // The child may write no file beyond 4 KiB, as on a disk that is full.
    for (const char* name : {"lossless.jpg", "reencode.jpg"}) {
        SCOPED_TRACE(name);
        // The two sizes put both sides on the JPEG block grid and both off it, giving one file of
        // each kind named in the loop.
        const QString target = QString(name) == "lossless.jpg"
                                   ? noisy_jpeg(dir.filePath(name), 256, 192)
                                   : noisy_jpeg(dir.filePath(name), 251, 187);
        const QByteArray before = read_bytes(target);
        // The source is well above the child's 4096-byte limit, so the test depends on that limit
        // stopping the save.
        ASSERT_GT(before.size(), 8192);
        std::unique_ptr<QProcess> child(start_child({"fsize", target, "4096"}));
        ASSERT_TRUE(child->waitForFinished(60000));
        const QString out = QString::fromUtf8(child->readAllStandardOutput());
        EXPECT_EQ(child->exitCode(), 0) << out.toStdString();
        // The system's own reason, once.
        EXPECT_EQ(out, QString("SaveError: %1\n").arg(QString::fromLocal8Bit(strerror(EFBIG))));
        EXPECT_EQ(read_bytes(target), before);
        EXPECT_TRUE(temp_files(dir.path()).isEmpty());
    }
}

TEST_F(SaveFailure, AKillDuringSavesLeavesTheOldOrTheNewFileNeverAPart) {
    // A large file makes each save last long enough that a kill at a random moment is likely to
    // land inside one.
    const QString target = noisy_jpeg(dir.filePath("grande.jpg"), 1601, 1201);
    // With a fixed seed, the delays, each from 0 to 1499 ms, repeat from run to run.
    std::mt19937 random(12345);
    for (int round = 0; round < 6; ++round) {
        std::unique_ptr<QProcess> child(start_child({"loop", target}));
        ASSERT_TRUE(child->waitForStarted(10000));
        // Once a save has finished, kill at a random moment of a later one.
        QByteArray out;
        while (!out.contains("saved") && child->waitForReadyRead(60000)) out += child->readAll();
        ASSERT_TRUE(out.contains("saved")) << "the child never saved";
        QThread::msleep(random() % 1500);
        child->kill();  // SIGKILL
        ASSERT_TRUE(child->waitForFinished(10000));
        // The file must decode completely after every kill. Each of the child's saves turns it by
        // 90°, so completed saves alternate it between 1601 x 1201 and 1201 x 1601, and either is
        // accepted.
        const auto size = whole_jpeg_size(read_bytes(target));
        ASSERT_TRUE(size.has_value()) << "round " << round << ": the file is damaged";
        EXPECT_TRUE(*size == QSize(1601, 1201) || *size == QSize(1201, 1601));
        // A killed save may leave its temporary file; the next save's name never meets it.
        for (const QString& temp : temp_files(dir.path())) QFile::remove(dir.filePath(temp));
    }
}
#endif

}  // namespace
