// Identical files found among catalogued files of the same size.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <functional>

#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "library/duplicate_finder.h"
#include "library/sha256.h"

// Every read() and close() of this process passes through here. While a file is watched, its
// first read or its close runs the watched action once, on the thread that makes the call: a
// change or a cancel then comes at a known point of the search, whatever the machine's load.
namespace {
// Which call fires the watched action. Nothing means disarmed, and on_call puts it back to Nothing
// before running the action, so each Watch fires at most once.
enum class At { Nothing, FirstRead, Close };
// read() and close() can run on threads other than the test's. Only this value is atomic:
// watched_path and watch_action are written before it is armed and are read only after a caller
// sees it match.
std::atomic<At> watch_at{At::Nothing};
QByteArray watched_path;
std::function<void()> watch_action;

// Cheap exit first, because every read and close of the process passes here. Only then is the
// descriptor turned back into a path through /proc/self/fd. readlink does not add a terminator, so
// just `length` bytes are compared.
void on_call(At at, int fd) {
    if (watch_at.load() != at) return;
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || QByteArray(target, length) != watched_path) return;
    At expected = at;
    // The exchange lets a single caller win if two threads reach the watched file at once.
    // Disarming before the action also keeps the action's own reads or closes of the same file
    // from firing it again.
    if (watch_at.compare_exchange_strong(expected, At::Nothing)) watch_action();
}

// Watches `file` for the lifetime of the object.
struct Watch {
    // The path and the action are set before watch_at is armed, so on_call never matches against a
    // half-set watch.
    Watch(At at, const QString& file, std::function<void()> action) {
        watched_path = QFile::encodeName(file);
        watch_action = std::move(action);
        watch_at = at;
    }
    // Disarms a watch that never fired, so it cannot trigger during a later test. fired() works
    // because on_call resets watch_at to Nothing after a match.
    ~Watch() { watch_at = At::Nothing; }
    bool fired() const { return watch_at.load() == At::Nothing; }
};
}  // namespace

extern "C" int close(int fd) {
    using Close = int (*)(int);
    // The libc close is looked up once, on first use. The hook runs before the real close, while
    // the descriptor still resolves in /proc.
    static const Close real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
    on_call(At::Close, fd);
    return real(fd);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    // Runs before the real read, so the growth test appends to the file before any of its bytes
    // are read.
    on_call(At::FirstRead, fd);
    return real(fd, buffer, count);
}

namespace orvane::library {
namespace {

using testing::write_file;

class Duplicates : public ::testing::Test {
  protected:
    QString path(const QString& relative) const { return base + "/fotos/" + relative; }
    void scan() { ASSERT_EQ(library.scan({base + "/fotos"}).errors, 0); }
    // Clears the previous record, so progress holds only the (done, total) pairs of this search.
    DuplicateResult find(const CancelFlag& cancel = {}) {
        progress.clear();
        return library.find_duplicates(
            cancel, [this](qint64 done, qint64 total) { progress.emplace_back(done, total); });
    }

    QTemporaryDir dir;
    QString base = QFileInfo(dir.path()).canonicalFilePath();
    // Members are built in declaration order, so dir must come before base and library. Expected
    // paths are built from the canonical form of the temporary directory.
    Library library{dir.filePath("data/biblioteca.sqlite3")};
    std::vector<std::pair<qint64, qint64>> progress;
};

// The same fill and size give identical files. A different fill at the same size gives a
// look-alike.
QByteArray pattern(char fill, qint64 size) {
    return QByteArray(size, fill);
}

TEST(Sha256Digest, KnownVectorsAcrossBlocks) {
    struct Case {
        QByteArray input;
        int pieces;
        const char* hex;
    };
    const Case cases[] = {
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray(1000000, 'a'), 7,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        Sha256 hash;
        // step = size / pieces + 1. For the million-byte input that is 142858, so the hash gets
        // six pieces of 142858 and a last one of 142852, split at unaligned offsets. "abc" goes in
        // one piece, and the empty input adds nothing.
        const qsizetype step = c.input.size() / c.pieces + 1;
        for (qsizetype at = 0; at < c.input.size(); at += step)
            hash.add(QByteArrayView(c.input.constData() + at, qMin(step, c.input.size() - at)));
        EXPECT_EQ(hash.result().toHex(), QByteArray(c.hex));
    }
}

TEST_F(Duplicates, CopiesGroupHardLinksAndLookAlikesDoNot) {
    const QByteArray photo = testing::library_fixture("dated_gps.jpg");
    write_file(path("a.jpg"), photo);
    write_file(path("viagem/copia.jpg"), photo);
    write_file(path("z-terceira.jpg"), photo);
    // b-link.jpg shares a.jpg's inode. It is counted in examined but left out of the group, so a
    // second name of one file is never reported as a copy.
    ASSERT_EQ(::link(QFile::encodeName(path("a.jpg")), QFile::encodeName(path("b-link.jpg"))), 0);
    QByteArray other = photo;
    other[other.size() - 3] = 'x';  // same size, other contents
    write_file(path("outra.jpg"), other);
    // Empty files and unica.jpg, alone at its size, are never examined, so they are not in the
    // count of 5.
    write_file(path("vazia1.jpg"), {});
    write_file(path("vazia2.jpg"), {});
    write_file(path("unica.jpg"), pattern('u', 10));
    scan();

    const DuplicateResult result = find();
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].size, photo.size());
    EXPECT_EQ(result.groups[0].paths,
              QStringList({path("a.jpg"), path("viagem/copia.jpg"), path("z-terceira.jpg")}));
    // Redundant bytes are size × (paths − 1): three copies give 2 × photo.size().
    EXPECT_EQ(result.redundant_bytes, 2 * photo.size());
    EXPECT_EQ(result.errors, 0);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.examined, 5);  // four names of the photo and the look-alike
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_pair(qint64(1), qint64(5)));
    EXPECT_EQ(progress.back(), std::make_pair(qint64(5), qint64(5)));
}

TEST_F(Duplicates, GroupsAreSortedByWastedSpaceStably) {
    // Wasted: 10 x 2 = 20 for "a", 30 x 1 = 30 for "c", 20 x 1 = 20 for "b".
    for (const char* name : {"a1.jpg", "a2.jpg", "a3.jpg"})
        write_file(path(name), pattern('a', 10));
    for (const char* name : {"b1.jpg", "b2.jpg"}) write_file(path(name), pattern('b', 20));
    for (const char* name : {"c1.jpg", "c2.jpg"}) write_file(path(name), pattern('c', 30));
    scan();
    const DuplicateResult result = find();
    ASSERT_EQ(result.groups.size(), 3);
    EXPECT_EQ(result.groups[0].size, 30);
    EXPECT_EQ(result.groups[1].size, 10);  // ties keep ascending size
    EXPECT_EQ(result.groups[2].size, 20);
    EXPECT_EQ(result.redundant_bytes, 70);
}

TEST_F(Duplicates, FilesChangedSinceTheScanAreErrorsNotGroups) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) write_file(path(name), pattern('a', 100));
    write_file(path("d.jpg"), pattern('d', 50));
    write_file(path("e.jpg"), pattern('d', 50));
    scan();
    testing::set_mtime_ns(path("b.jpg"), 12345);  // touched since the scan
    QFile::remove(path("e.jpg"));                 // gone since the scan
    const DuplicateResult result = find();
    EXPECT_EQ(result.errors, 2);
    // Both failing files still count as examined. d.jpg, left without its partner, forms no group.
    EXPECT_EQ(result.examined, 5);
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].paths, QStringList({path("a.jpg"), path("c.jpg")}));
}

TEST_F(Duplicates, AFileGrowingWhileHashedIsAnError) {
    // Four blocks make the file take several reads. The 4 MiB append before the first read leaves
    // it unlike its catalogued size, and c-big.jpg then has no partner.
    constexpr qint64 BIG = 4 * HASH_BLOCK_SIZE;
    write_file(path("a-small.jpg"), pattern('s', 10));
    write_file(path("a-small2.jpg"), pattern('s', 10));
    write_file(path("b-big.jpg"), pattern('b', BIG));
    write_file(path("c-big.jpg"), pattern('b', BIG));
    scan();
    // The first big file grows just before its first block is read.
    const Watch watch(At::FirstRead, path("b-big.jpg"), [&] {
        QFile file(path("b-big.jpg"));
        if (file.open(QIODevice::Append)) file.write(pattern('g', 4 * 1024 * 1024));
    });
    const DuplicateResult result = find();
    ASSERT_TRUE(watch.fired()) << "b-big.jpg was never read";
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(result.examined, 4);
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups[0].size, 10);
}

TEST_F(Duplicates, CancellingStopsInsideALargeFile) {
    constexpr qint64 BIG = 4 * HASH_BLOCK_SIZE;
    write_file(path("a.jpg"), pattern('s', 10));
    write_file(path("a2.jpg"), pattern('s', 10));
    write_file(path("b.jpg"), pattern('b', BIG));
    write_file(path("c.jpg"), pattern('b', BIG));
    write_file(path("d.jpg"), pattern('b', BIG));
    scan();
    // The cancel comes once the first big file has started to be read.
    const CancelFlag cancel = make_cancel_flag();
    // The cancel lands during b.jpg's first read. examined 3 means c.jpg and d.jpg are never
    // started, and the partly read b.jpg forms no group.
    const Watch watch(At::FirstRead, path("b.jpg"), [&] { cancel->store(true); });
    const DuplicateResult result = find(cancel);
    ASSERT_TRUE(watch.fired()) << "b.jpg was never read";
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.examined, 3);  // the two small files and the big one being read
    EXPECT_EQ(result.errors, 0);
    ASSERT_EQ(result.groups.size(), 1);  // the small pair finished before the cancel
    EXPECT_EQ(result.groups[0].size, 10);
}

TEST_F(Duplicates, CancelAfterTheLastBlockStillLeavesTheCandidateOut) {
    write_file(path("a1.jpg"), pattern('a', 10));
    write_file(path("a2.jpg"), pattern('a', 10));
    scan();
    const CancelFlag cancel = make_cancel_flag();
    // The cancel comes at a2.jpg's close, after all its bytes were read, yet the test expects the
    // pair to be dropped rather than grouped.
    const Watch watch(At::Close, path("a2.jpg"), [&] { cancel->store(true); });
    // Called without a progress callback, unlike find().
    const DuplicateResult result = library.find_duplicates(cancel);
    ASSERT_TRUE(watch.fired()) << "a2.jpg was never closed";
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.examined, 2);
    EXPECT_EQ(result.errors, 0);
    EXPECT_TRUE(result.groups.isEmpty());
}

TEST_F(Duplicates, CancelBetweenCandidatesAndNoCandidates) {
    // An empty catalogue gives no candidates and no progress reports, and the search is not
    // cancelled.
    const DuplicateResult none = find();
    EXPECT_TRUE(none.groups.isEmpty());
    EXPECT_EQ(none.redundant_bytes, 0);
    EXPECT_EQ(none.errors, 0);
    EXPECT_EQ(none.examined, 0);
    EXPECT_FALSE(none.cancelled);
    EXPECT_TRUE(progress.empty());

    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) write_file(path(name), pattern('a', 10));
    scan();
    const CancelFlag cancel = make_cancel_flag();
    const DuplicateResult result =
        library.find_duplicates(cancel, [&](qint64, qint64) { cancel->store(true); });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.examined, 1);
    EXPECT_TRUE(result.groups.isEmpty());
}

}  // namespace
}  // namespace orvane::library
