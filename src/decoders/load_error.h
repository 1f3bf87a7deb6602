#pragma once

#include <stdexcept>

#include <QString>

namespace orvane::decoders {

// Thrown by a loader that cannot read its file; decode() turns it into a noted failure.
class LoadError : public std::runtime_error {
  public:
    explicit LoadError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
    // The text the user is shown when no loader succeeds, in place of the generic one; empty for
    // the usual failures, whose reasons go to the log only.
    const QString& user_text() const { return user_text_; }

    // A failure the user can act on (a document protected by a password).
    static LoadError for_user(const QString& text) {
        LoadError error(text);
        error.user_text_ = text;
        return error;
    }

  private:
    QString text_;
    QString user_text_;
};

}  // namespace orvane::decoders
