#include "updater/json_member_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvane::updater {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A reader over a valid JSON document.
class Reader {
  public:
    explicit Reader(const QByteArray& text) : text_(text) {}

    void skip_space() {
        while (at_ < text_.size() && is_space(text_[at_])) ++at_;
    }
    bool take(char c) {
        skip_space();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // A string's text with its quotes, escapes as written.
    QByteArray raw_string() {
        const qsizetype start = at_;
        ++at_;  // the opening quote
        while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
        ++at_;  // the closing quote
        return text_.mid(start, at_ - start);
    }
    // Any value, passed over; its text, trimmed.
    QByteArray raw_value() {
        skip_space();
        const qsizetype start = at_;
        int depth = 0;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                raw_string();
                if (depth == 0) break;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (depth == 0) break;  // the end of the enclosing object
                if (--depth == 0) {
                    ++at_;
                    break;
                }
            }
            if (c == ',' && depth == 0) break;
            ++at_;
        }
        return text_.mid(start, at_ - start).trimmed();
    }

  private:
    const QByteArray& text_;
    qsizetype at_ = 0;
};

// A key's text decoded as JSON decodes it ("\u0073ize" is "size").
QString decoded_key(const QByteArray& raw) {
    return QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString();
}

}  // namespace

std::optional<QByteArray> member_text(const QByteArray& json, const QString& key) {
    Reader reader(json);
    if (!reader.take('{') || reader.take('}')) return std::nullopt;
    std::optional<QByteArray> found;
    do {
        reader.skip_space();
        const QString name = decoded_key(reader.raw_string());
        if (!reader.take(':')) return std::nullopt;
        const QByteArray value = reader.raw_value();
        if (name == key) found = value;
    } while (reader.take(','));
    return found;
}

}  // namespace orvane::updater
