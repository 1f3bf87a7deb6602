#pragma once

#include <stdexcept>

#include <QString>

namespace orvane::decoders {

// Thrown by a loader that cannot read its file; decode() turns it into a noted failure.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace orvane::decoders
