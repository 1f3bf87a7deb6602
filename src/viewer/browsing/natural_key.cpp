/*
 * Builds a natural sort key for a name, in which digit runs compare by value, and compares two
 * keys. Texts and numbers alternate, starting and ending with text, so element i is texts_[i/2]
 * when i is even and numbers_[i/2] when i is odd.
 */
#include "viewer/browsing/natural_key.h"

#include <algorithm>

#include <QList>

namespace orvane::viewer {

NaturalKey::NaturalKey(const QString& name) {
    // Full case folding: upper-casing expands characters such as ß to SS before folding, as
    // simple folding alone would keep them apart.
    const QList<uint> folded = name.toUpper().toLower().toCaseFolded().toUcs4();
    std::u32string text;
    std::string digits;
    bool in_digits = false;
    // "Img007b" gives texts {"img","b"} and numbers {"7"}. Leading zeros are dropped, and an
    // all-zero run such as "000" is stored as "0".
    for (const uint cp : folded) {
        const bool is_digit = QChar::isDigit(char32_t(cp));
        if (is_digit != in_digits) {
            if (is_digit) {
                texts_.push_back(std::move(text));
                text.clear();
            } else {
                numbers_.push_back(digits.empty() ? std::string("0") : std::move(digits));
                digits.clear();
            }
            in_digits = is_digit;
        }
        if (is_digit) {
            const int value = QChar::digitValue(char32_t(cp));
            if (!(digits.empty() && value == 0)) digits.push_back(char('0' + value));
        } else {
            text.push_back(char32_t(cp));
        }
    }
    if (in_digits) numbers_.push_back(digits.empty() ? std::string("0") : std::move(digits));
    texts_.push_back(std::move(text));
}

int NaturalKey::compare(const NaturalKey& other) const {
    const int n = std::min(size(), other.size());
    for (int i = 0; i < n; ++i) {
        int c = 0;
        if (i % 2 == 0) {
            c = texts_[i / 2].compare(other.texts_[i / 2]);
        } else {
            const std::string& a = numbers_[i / 2];
            const std::string& b = other.numbers_[i / 2];
            // With leading zeros removed, a shorter digit string is always the smaller number: "9"
            // sorts before "10" because its length is 1 against 2. Equal lengths compare digit by
            // digit.
            c = a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : a.compare(b);
        }
        if (c != 0) return c < 0 ? -1 : 1;
    }
    // When all shared elements are equal, the shorter key comes first.
    if (size() == other.size()) return 0;
    return size() < other.size() ? -1 : 1;
}

}  // namespace orvane::viewer
