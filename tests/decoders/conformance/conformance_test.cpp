// The public test suites of the shared corpus: every file decoded through decode() and held to
// its row of expectations.tsv (refusal, size, frames, durations, pixels within the tolerance).
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include "decoders/decode.h"
#include "expectation.h"
#include "picture_compare.h"
#include "support/test_paths.h"

namespace orvane::testing {
namespace {

using decoders::Decoded;

// Files whose answer comes from a library version we cannot change here; still decoded and
// reported, and a listed file that conforms again is reported too, so the list stays true.
const std::map<QString, const char*>& known_cases() {
    // Built once on first call and shared by every suite instance; a key must equal the path
    // column of expectations.tsv exactly, or the file is treated as an ordinary failure.
    static const std::map<QString, const char*> cases = {
        {QStringLiteral("files/jxl/animation_newtons_cradle.jxl"),
         "libjxl 0.7 (Debian 12) composes the frames from the tenth (frame 9) on unlike the "
         "reference; djxl 0.7 gives the same pixels"},
        {QStringLiteral("files/jxl/noise.jxl"),
         "libjxl 0.7 (Debian 12) renders the synthetic noise unlike the reference; djxl 0.7 "
         "gives the same pixels"},
    };
    return cases;
}

// Files whose answer may change from run to run for a reason outside this suite's mends.
const std::map<QString, const char*>& flaky_cases() {
    // Empty, so every nonconforming file outside the known list fails the test; an entry here
    // would turn that failure into a report line only.
    static const std::map<QString, const char*> cases = {};
    return cases;
}

// A missing or unreadable expectations.tsv yields no rows, and the test then fails on its zero
// total; a malformed row throws out of parse_expectation and ends the test, while blank and '#'
// lines give nullopt and are skipped.
std::vector<Expectation> read_expectations(const QDir& root) {
    QFile file(root.filePath(QStringLiteral("expectations.tsv")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    std::vector<Expectation> rows;
    QTextStream in(&file);
    while (!in.atEnd())
        if (auto row = parse_expectation(in.readLine())) rows.push_back(*row);
    return rows;
}

QString size_text(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A bound the row leaves unset always passes; with both set, both must hold, so max=2 and psnr=40
// fails on a largest difference of 3 even at 50 dB.
bool within(const Expectation& row, const Difference& d) {
    return (!row.max_difference || d.max <= *row.max_difference) &&
           (!row.min_psnr || d.psnr >= *row.min_psnr);
}

QString difference_text(const Difference& d) {
    return QStringLiteral("max %1, psnr %2 dB").arg(d.max).arg(d.psnr, 0, 'f', 1);
}

// Empty when the frame matches its reference or one of the row's alternatives.
QString compare_frame(const QDir& root, const Expectation& row, const QImage& frame, int k) {
    // Alternatives are tried only for frame 0; later frames are held to their own name, with {k}
    // replaced by the frame number.
    QStringList references{reference_of_frame(row, k)};
    if (k == 0) references += row.alternatives;
    // The frame is reduced by the row's scale before comparing, so references are stored at the
    // reduced size.
    const QImage ours = premultiplied_reduced(frame, row.scale);
    QString why;
    for (const QString& name : references) {
        const QImage reference(root.filePath(name));
        if (reference.isNull()) return QStringLiteral("reference %1 unreadable").arg(name);
        // A size mismatch ends the check at once, without trying the remaining reference names.
        if (reference.size() != ours.size())
            return QStringLiteral("frame %1 reduced to %2, reference %3")
                .arg(k)
                .arg(size_text(ours.size()), size_text(reference.size()));
        const Difference d = difference(ours, reference);
        if (within(row, d)) return {};
        // Only the first miss is kept, so the report shows the primary reference's difference even
        // when every alternative misses too.
        if (why.isEmpty())
            why = QStringLiteral("frame %1 pixels off (%2)").arg(k).arg(difference_text(d));
    }
    return why;
}

// Empty when the file conforms, else what is wrong.
QString nonconformance(const QDir& root, const Expectation& row) {
    const Decoded record = decoders::decode(root.filePath(row.path));
    // A fail row passes on any refusal, whatever its error text.
    if (row.kind == Expectation::Kind::Fail)
        return record.ok() ? QStringLiteral("shown although corrupt") : QString();
    if (!record.ok()) {
        // An any row accepts refusal; when it decodes, it is still held to the size, frame and
        // pixel checks below.
        if (row.kind == Expectation::Kind::Any) return {};
        return QStringLiteral("refused: ") + record.error;
    }
    // Only the first frame's size is checked against the row; later frames are checked through
    // their reference sizes.
    const QSize size = record.frames.first().size();
    if (size != row.size)
        return QStringLiteral("%1 instead of %2").arg(size_text(size), size_text(row.size));
    // A row without frames= expects exactly one frame.
    const int frames = row.frames.value_or(1);
    if (record.frames.size() != frames)
        return QStringLiteral("%1 frames instead of %2").arg(record.frames.size()).arg(frames);
    // Durations are checked only when the row lists them; the vectors compare element by element,
    // so a different count also fails.
    if (!row.durations.empty()) {
        const std::vector<int> durations(record.durations.begin(), record.durations.end());
        if (durations != row.durations) {
            QStringList shown;
            for (int ms : durations) shown << QString::number(ms);
            return QStringLiteral("durations %1").arg(shown.join(QLatin1Char(',')));
        }
    }
    // A reference of "-" means structure only: no pixels are compared.
    if (row.reference == QLatin1String("-")) return {};
    for (int k = 0; k < frames; ++k) {
        const QString why = compare_frame(root, row, record.frames[k], k);
        if (!why.isEmpty()) return why;
    }
    return {};
}

class Conformance : public ::testing::TestWithParam<const char*> {};

TEST_P(Conformance, EveryFileMeetsItsExpectation) {
    const QString folder = corpus_dir(QStringLiteral("conformance"));
    if (folder.isEmpty())
        GTEST_SKIP() << "conformance corpus ../shared/corpus/conformance is absent; test skipped";
    const QDir root(folder);
    const QString suite = QString::fromLatin1(GetParam());
    int total = 0;
    int conforming = 0;
    QStringList report;
    // Each suite instance reads the whole file and keeps the rows whose second path segment is its
    // name.
    for (const Expectation& row : read_expectations(root)) {
        if (row.suite != suite) continue;
        ++total;
        const QString why = nonconformance(root, row);
        const auto known = known_cases().find(row.path);
        const auto flaky = flaky_cases().find(row.path);
        // A known case that conforms still fails the test so the list cannot go stale; a flaky one
        // that conforms passes quietly.
        if (why.isEmpty()) {
            ++conforming;
            if (known != known_cases().end())
                ADD_FAILURE() << row.path.toStdString()
                              << " conforms now: take it off the list of known cases";
            continue;
        }
        QString line = QStringLiteral("  %1: %2").arg(row.path, why);
        if (known != known_cases().end()) {
            line += QStringLiteral(" [known: %1]").arg(QString::fromUtf8(known->second));
        } else if (flaky != flaky_cases().end()) {
            line += QStringLiteral(" [flaky: %1]").arg(QString::fromUtf8(flaky->second));
        } else {
            ADD_FAILURE() << row.path.toStdString() << ": " << why.toStdString();
        }
        report << line;
    }
    // Also catches a missing expectations.tsv, which reaches here as no rows at all.
    ASSERT_GT(total, 0) << "no rows for suite " << GetParam();
    std::cout << suite.toStdString() << ": " << conforming << " of " << total << " conform\n";
    for (const QString& line : report) std::cout << line.toStdString() << '\n';
}

// Each parameter names a folder under files/ and also names the test instance.
INSTANTIATE_TEST_SUITE_P(Suites, Conformance,
                         ::testing::Values("pngsuite", "gif", "webp", "avif", "jxl", "exif"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace orvane::testing
