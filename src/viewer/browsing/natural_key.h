#pragma once

#include <string>
#include <vector>

#include <QString>

namespace orvane::viewer {

// The human order of a name: case-folded, split into alternating runs of text and decimal digits
// (any Unicode decimal digit), digit runs compared by value. Always starts and ends with a text
// run, so two keys hold texts and numbers at the same positions.
class NaturalKey {
  public:
    NaturalKey() = default;
    explicit NaturalKey(const QString& name);

    // Texts by code point, numbers by value, element by element; a prefix comes first.
    int compare(const NaturalKey& other) const;
    bool operator<(const NaturalKey& other) const { return compare(other) < 0; }
    bool operator==(const NaturalKey& other) const { return compare(other) == 0; }

    // Number of elements (texts and numbers).
    int size() const { return int(texts_.size() + numbers_.size()); }

  private:
    std::vector<std::u32string> texts_;  // positions 0, 2, 4 ...
    std::vector<std::string> numbers_;   // positions 1, 3, 5 ...: digits without leading zeros
};

inline NaturalKey natural_key(const QString& name) {
    return NaturalKey(name);
}

}  // namespace orvane::viewer
