#pragma once

#include <optional>
#include <vector>

#include <QSize>
#include <QString>
#include <QStringList>

namespace orvane::testing {

// One row of a suite's expectations: what decoding the file must give and how its pixels are
// compared with the reference picture.
struct Expectation {
    enum class Kind { Fail, Decode, Any };

    QString path;   // relative to the corpus folder
    QString suite;  // the folder under files/
    Kind kind = Kind::Decode;
    QSize size;
    std::optional<int> frames;
    std::vector<int> durations;
    QString reference;  // "-" for none; "{k}" stands for the frame number
    QStringList alternatives;
    std::optional<int> max_difference;
    std::optional<double> min_psnr;
    int scale = 1;
};

// Reads one tab-separated row (path, expect, reference, compare, note). Returns nothing for
// comments and blank lines; throws std::runtime_error on a row it cannot read.
std::optional<Expectation> parse_expectation(const QString& line);

// The reference picture of frame k (the row's reference with "{k}" replaced).
QString reference_of_frame(const Expectation& row, int k);

}  // namespace orvane::testing
