/*
 * Makes the information panel's value labels. breakable() splits the text into the characters a
 * reader sees and puts a zero-width break mark between the characters of each space-free run that
 * is too long, so that word wrap can split it. The label displays that marked text but keeps the
 * plain value. Both the copy key and the context menu's copy put the selection, with the marks
 * taken out, or else the whole value on the clipboard.
 */
#include "viewer/panels/value_label.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBoundaryFinder>
#include <vector>

namespace orvane::viewer {

namespace {

constexpr QChar BREAK(0x200B);  // zero-width space: a line may break here, nothing is drawn

QString without_breaks(QString text) {
    return text.remove(BREAK);
}

}  // namespace

// Splitting by grapheme first means a mark never lands inside a character made of several code
// points.
QString breakable(const QString& text, int longest_run) {
    // The characters as the reader sees them (an emoji with its modifiers is one).
    std::vector<QStringView> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The loop ends when toNextBoundary reports no further boundary (-1), so an empty text gives
    // no characters and an empty result.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        characters.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    QString out;
    // There is at most one mark per character and each mark is one code unit, so twice the size
    // covers the worst case.
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < characters.size()) {
        // Spaces already offer a break and are copied unchanged.
        if (characters[i].front().isSpace()) {
            out += characters[i++];
            continue;
        }
        std::size_t end = i;
        while (end < characters.size() && !characters[end].front().isSpace()) ++end;
        // The test is strictly greater: with the default of 16, a 16-character run gets no marks
        // and a 20-character run gets 19.
        const bool long_run = end - i > std::size_t(longest_run);
        for (std::size_t k = i; k < end; ++k) {
            // A mark goes before every character but the first, so a run never starts or ends with
            // one.
            if (long_run && k > i) out += BREAK;
            out += characters[k];
        }
        i = end;
    }
    return out;
}

ValueLabel::ValueLabel(const QString& value, QWidget* parent)
    : QLabel(breakable(value), parent), value_(value) {
    setObjectName(QStringLiteral("value"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);  // values come from the file: never markup
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wrapped text asks for no more width than its longest unbreakable piece.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Only values longer than 40 code units get a tooltip, which shows the unmarked value.
    setToolTip(value.size() > 40 ? value : QString());
}

QString ValueLabel::copied_text() const {
    // The selected text holds the break marks, which are removed so the clipboard gets the value
    // as stored.
    return hasSelectedText() ? without_breaks(selectedText()) : value_;
}

void ValueLabel::keyPressEvent(QKeyEvent* event) {
    // The default copy would take the displayed text, marks included.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(copied_text());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ValueLabel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copiar"), this,
                   [this] { QGuiApplication::clipboard()->setText(copied_text()); });
    menu.addAction(QStringLiteral("Selecionar tudo"), this,
                   [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
}

}  // namespace orvane::viewer
