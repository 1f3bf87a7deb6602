#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>

namespace orvane::decoders {

// A helper's answer made of named parts: "ORH1", then for each part a four-letter tag, its
// length (little-endian 64-bit) and its bytes.
class HelperReply {
  public:
    void add(const char (&tag)[5], QByteArray bytes);
    QByteArray pack() const;
    // Reads a packed reply, checking every length against the bytes present; throws LoadError.
    static HelperReply unpack(const QByteArray& bytes);
    // The first part with the tag, if any.
    std::optional<QByteArray> part(const char (&tag)[5]) const;
    // The same part without a copy: it lives as long as packed() does (empty when absent).
    QByteArrayView part_view(const char (&tag)[5]) const;
    // The packed bytes an unpacked reply was read from (shared, not copied).
    const QByteArray& packed() const { return packed_; }

  private:
    std::vector<std::pair<QByteArray, QByteArray>> parts_;  // made by add
    QByteArray packed_;                                     // read by unpack
    std::vector<std::pair<QByteArray, std::pair<qsizetype, qsizetype>>> places_;
};

}  // namespace orvane::decoders
