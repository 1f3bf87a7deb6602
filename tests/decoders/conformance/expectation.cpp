/*
 * Parses one tab-separated row of expectations.tsv into an Expectation: a path under
 * files/<suite>/, an expectation column (fail, or decode or any with a WxH size and optional
 * frames= and durations= words), a reference name and a comma-separated comparison column. Every
 * malformed part goes through bad_row, which throws std::runtime_error carrying the reason and the
 * whole line, so one bad row stops the reading instead of being skipped. reference_of_frame then
 * turns the reference name into the one for a given frame.
 */
#include "expectation.h"

#include <stdexcept>

namespace orvane::testing {
namespace {

[[noreturn]] void bad_row(const QString& line, const char* why) {
    throw std::runtime_error(std::string(why) + ": " + line.toStdString());
}

// Empty text fails too, so a word such as "frames=" with no value is a bad row.
int whole_number(const QString& text, const QString& line) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) bad_row(line, "not a whole number");
    return value;
}

QSize parse_size(const QString& text, const QString& line) {
    // "16x12" gives two parts; "16" or "16x12x3" is a bad row.
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) bad_row(line, "size is not WxH");
    return {whole_number(parts[0], line), whole_number(parts[1], line)};
}

void parse_expect(Expectation& row, const QString& expect, const QString& line) {
    const QStringList words = expect.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) bad_row(line, "empty expectation");
    // fail returns at once, so anything after it in the column is ignored.
    if (words[0] == QLatin1String("fail")) {
        row.kind = Expectation::Kind::Fail;
        return;
    }
    if (words[0] == QLatin1String("decode"))
        row.kind = Expectation::Kind::Decode;
    else if (words[0] == QLatin1String("any"))
        row.kind = Expectation::Kind::Any;
    else
        bad_row(line, "unknown expectation");
    if (words.size() < 2) bad_row(line, "expectation without a size");
    row.size = parse_size(words[1], line);
    for (qsizetype i = 2; i < words.size(); ++i) {
        // The key is the text before the first '=' and the value everything after it; a word
        // without '=' has an empty value, which whole_number rejects.
        const QString key = words[i].section(QLatin1Char('='), 0, 0);
        const QString value = words[i].section(QLatin1Char('='), 1);
        if (key == QLatin1String("frames")) {
            row.frames = whole_number(value, line);
        } else if (key == QLatin1String("durations")) {
            // durations=40,40,100 appends three entries, after any from an earlier durations=
            // word.
            for (const QString& ms : value.split(QLatin1Char(',')))
                row.durations.push_back(whole_number(ms, line));
        } else {
            bad_row(line, "unknown expectation field");
        }
    }
}

void parse_compare(Expectation& row, const QString& compare, const QString& line) {
    // "-" leaves both bounds unset, which parse_expectation rejects when a reference is given.
    if (compare == QLatin1String("-")) return;
    for (const QString& item : compare.split(QLatin1Char(','))) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("max")) {
            row.max_difference = whole_number(value, line);
        } else if (key == QLatin1String("psnr")) {
            bool ok = false;
            row.min_psnr = value.toDouble(&ok);
            if (!ok) bad_row(line, "psnr is not a number");
        } else if (key == QLatin1String("scale")) {
            row.scale = whole_number(value, line);
            if (row.scale < 1) bad_row(line, "scale below 1");
        } else if (key == QLatin1String("alt")) {
            // alt=a.png|b.png gives two alternative reference names.
            row.alternatives = value.split(QLatin1Char('|'));
        } else {
            bad_row(line, "unknown comparison");
        }
    }
}

}  // namespace

std::optional<Expectation> parse_expectation(const QString& line) {
    // Only a '#' in the very first column marks a comment.
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) return std::nullopt;
    const QStringList cells = line.split(QLatin1Char('\t'));
    if (cells.size() < 4) bad_row(line, "fewer than four columns");
    Expectation row;
    row.path = cells[0];
    // For files/gif/a.gif the suite is "gif".
    row.suite = cells[0].section(QLatin1Char('/'), 1, 1);
    if (!cells[0].startsWith(QLatin1String("files/")) || row.suite.isEmpty())
        bad_row(line, "path outside files/<suite>/");
    parse_expect(row, cells[1], line);
    row.reference = cells[2];
    parse_compare(row, cells[3], line);
    // A compared row must set max or psnr, since within() passes any pixels when both are unset.
    if (row.kind != Expectation::Kind::Fail && row.reference != QLatin1String("-") &&
        !row.max_difference && !row.min_psnr)
        bad_row(line, "a reference without a tolerance");
    return row;
}

QString reference_of_frame(const Expectation& row, int k) {
    QString name = row.reference;
    // The copy is changed, not the row: "f{k}.png" for frame 2 becomes "f2.png", and a name
    // without {k} serves every frame unchanged.
    return name.replace(QLatin1String("{k}"), QString::number(k));
}

}  // namespace orvane::testing
