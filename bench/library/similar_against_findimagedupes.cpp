// Similar-photo search against findimagedupes on one folder of 2,000 photos: the real photos of
// the shared samples, each with four changed copies planted beside it (resize 50 %, JPEG quality
// 60, crop 5 %, brightness +10 %), and made-up scenes to fill the folder. Time of each (ours: the
// first scan with its fingerprints, then every group), the planted copies each finds with their
// original, and the pairs of different subjects each puts into one group.
#include <random>

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench_support.h"
#include "library/library.h"
#include "photo_set.h"

namespace {

using namespace orvane;

// Draws a 640 x 480 made-up scene from `rng`: a random background, then ten shapes that alternate
// between rectangle (even i) and ellipse (odd i). A box's corner lies within about one frame-step
// of the whole picture and may start off the edge; for example, a draw of 128 puts x at 128 * 640
// / 256 - 80 = 240. Its width runs from 40 to 295.
QImage scene(std::mt19937& rng) {
    std::uniform_int_distribution<int> channel(0, 255);
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(channel(rng), channel(rng), channel(rng)));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        painter.setBrush(QColor(channel(rng), channel(rng), channel(rng)));
        const QRect box(channel(rng) * 640 / 256 - 80, channel(rng) * 480 / 256 - 60,
                        40 + channel(rng), 30 + channel(rng));
        if (i % 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    return image;
}

struct Score {
    qint64 found = 0;  // planted copies in one group with their original
    qint64 wrong = 0;  // pairs of different subjects in one group
};

// `subject` maps a file name to its subject (every made-up scene is a subject of its own).
Score score(const std::vector<QStringList>& groups, const QHash<QString, int>& subject,
            const QHash<QString, QString>& original_of,
            const std::function<bool(int, int)>& different) {
    // Compares groups by file name only, so both tools' output is scored the same way whatever
    // folder prefix they print.
    Score s;
    for (const QStringList& group : groups) {
        QSet<QString> names;
        for (const QString& path : group) names.insert(QFileInfo(path).fileName());
        // A planted copy counts once for each group that holds both it and its original.
        for (auto it = original_of.cbegin(); it != original_of.cend(); ++it)
            if (names.contains(it.key()) && names.contains(it.value())) ++s.found;
        const QStringList list = names.values();
        // Checks every unordered pair in the group, so a group of 4 names gives 6 pairs to test.
        for (qsizetype i = 0; i < list.size(); ++i)
            for (qsizetype j = i + 1; j < list.size(); ++j)
                if (different(subject.value(list[i]), subject.value(list[j]))) ++s.wrong;
    }
    return s;
}

}  // namespace

int main() {
    constexpr int FILES = 2000;
    // A missing tool or too few samples ends with status 0, so the benchmark is reported as
    // skipped rather than failed.
    if (QStandardPaths::findExecutable("findimagedupes").isEmpty()) {
        std::printf("findimagedupes is not installed: skipped\n");
        return 0;
    }
    const std::vector<bench::Photo> photos = bench::real_photos(QStringLiteral(ORVANE_SHARED_DIR));
    if (photos.size() < 10) {
        std::printf("fewer than 10 photos under %s: skipped\n", ORVANE_SHARED_DIR);
        return 0;
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath("fotos");
    QDir().mkpath(folder);
    QHash<QString, int> subject;          // file name -> index of its subject
    QHash<QString, QString> original_of;  // planted copy -> its original
    int files = 0;
    const auto changes = bench::everyday_changes();
    // Each real photo is saved with its zero-padded index (p = 7 gives foto007.jpg), followed by
    // one copy for each everyday change. Change 1 is saved at quality 60 and the rest at 92.
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const QString name = QString("foto%1.jpg").arg(p, 3, 10, QChar('0'));
        photos[p].image.save(folder + "/" + name, "JPEG", 92);
        subject[name] = static_cast<int>(p);
        ++files;
        for (std::size_t c = 0; c < changes.size(); ++c) {
            const QString copy = QString("foto%1_copia%2.jpg").arg(p, 3, 10, QChar('0')).arg(c);
            changes[c].apply(photos[p].image).save(folder + "/" + copy, "JPEG", c == 1 ? 60 : 92);
            subject[copy] = static_cast<int>(p);
            original_of[copy] = name;
            ++files;
        }
    }
    std::mt19937 rng(2026);
    // Fills the folder with scenes up to FILES. Each scene's subject is photos.size() + i, so it
    // is unique and above every real photo's index. For example, 20 photos with four copies each
    // make 100 files, which leaves 1,900 scenes.
    for (int i = 0; files < FILES; ++i, ++files) {
        const QString name = QString("cena%1.jpg").arg(i, 4, 10, QChar('0'));
        scene(rng).save(folder + "/" + name, "JPEG", 90);
        subject[name] = static_cast<int>(photos.size()) + i;
    }
    const int real = static_cast<int>(photos.size());
    // A pair sharing a subject is never wrong. A pair that involves a scene always is. Two real
    // photos are judged by their subjects, so two different photos of one subject are not counted
    // as wrong.
    const auto different = [&](int a, int b) {
        if (a == b) return false;
        if (a >= real || b >= real) return true;
        return bench::different_subjects(photos[a], photos[b]);
    };

    std::vector<QStringList> ours;
    double scan = 0;
    double search = 0;
    {
        // The library lives only in this block, so it is closed before findimagedupes is timed.
        library::Library library(dir.filePath("biblioteca.sqlite3"));
        scan = bench::seconds_of([&] { library.scan({folder}); });
        // Group search is timed apart from the scan, and the two figures are summed for the
        // comparison.
        search = bench::seconds_of([&] {
            for (auto& g : library.similar_groups(10).groups) ours.push_back(g.paths);
        });
    }
    std::vector<QStringList> theirs;
    QProcess process;
    // Times the whole process, including its start-up. waitForFinished(-1) waits with no timeout.
    const double anchor = bench::seconds_of([&] {
        process.start("findimagedupes", {"-q", folder});
        process.waitForFinished(-1);
    });
    // Each non-empty output line is read as one group, with its paths separated by spaces.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            theirs.push_back(QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts));

    const Score a = score(ours, subject, original_of, different);
    const Score b = score(theirs, subject, original_of, different);
    const double planted = original_of.size();
    // The ratio compares our scan plus search against the tool's run. For example, 6 s against 8 s
    // gives 0.75, which meets the target.
    const double ratio = (scan + search) / anchor;
    std::printf("%d files, %d real photos with %lld planted copies\n", files, real,
                static_cast<long long>(original_of.size()));
    bench::line("similar groups, 2,000 photos: time",
                QString("%1 s (scan %2 + groups %3)")
                    .arg(scan + search, 0, 'f', 2)
                    .arg(scan, 0, 'f', 2)
                    .arg(search, 0, 'f', 3),
                QString("findimagedupes %1 s (x%2)").arg(anchor, 0, 'f', 2).arg(ratio, 0, 'f', 2),
                "<= 1 x", ratio <= 1.0);
    // Both tools' found counts are divided by the same number of planted copies.
    bench::line(
        "similar groups, 2,000 photos: copies found",
        QString("%1 % (%2)").arg(100.0 * a.found / planted, 0, 'f', 1).arg(a.found),
        QString("findimagedupes %1 % (%2)").arg(100.0 * b.found / planted, 0, 'f', 1).arg(b.found),
        ">= findimagedupes", a.found >= b.found);
    bench::line("similar groups, 2,000 photos: wrong pairs", QString::number(a.wrong),
                QString("findimagedupes %1").arg(b.wrong), "<= findimagedupes", a.wrong <= b.wrong);
    return 0;
}
