/*
 * Stacks a title, the RatingStars row, the keywords label and an edit button in one column. The
 * stars' ratingChosen and the button's click are re-emitted as this block's own signals. show_tags
 * pushes a rating and a keyword list in, and keywords_text reads back the text shown.
 */
#include "viewer/panels/tags_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/icons.h"
#include "viewer/panels/rating_stars.h"
#include "viewer/panels/value_label.h"

namespace orvane::viewer {

TagsBlock::TagsBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tagsBlock"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("CLASSIFICAÇÃO"), this);
    title->setObjectName(QStringLiteral("section"));
    column_->addWidget(title);
    stars_ = new RatingStars(this);
    column_->addWidget(stars_);
    connect(stars_, &RatingStars::ratingChosen, this, &TagsBlock::ratingChosen);
    auto* key = new QLabel(QStringLiteral("Palavras-chave"), this);
    key->setObjectName(QStringLiteral("key"));
    column_->addWidget(key);
    keywords_ = new ValueLabel(QStringLiteral("nenhuma"), this);
    column_->addWidget(keywords_);
    auto* edit = new QPushButton(QStringLiteral("  Palavras-chave…"), this);
    edit->setObjectName(QStringLiteral("editKeywords"));
    edit->setIcon(theme::icon(QStringLiteral("edit")));
    edit->setCursor(Qt::PointingHandCursor);
    edit->setToolTip(QStringLiteral("Editar as palavras-chave (Ctrl+K)"));
    connect(edit, &QPushButton::clicked, this, &TagsBlock::keywordsRequested);
    column_->addWidget(edit, 0, Qt::AlignLeft);
}

// An empty list shows "nenhuma", and otherwise the keywords are joined with ", ", as in "praia,
// mar". When that text is already shown, the label is left in place.
void TagsBlock::show_tags(int rating, const QStringList& keywords) {
    stars_->set_rating(rating);
    const QString text =
        keywords.isEmpty() ? QStringLiteral("nenhuma") : keywords.join(QStringLiteral(", "));
    if (keywords_->value() == text) return;
    // A value label keeps its text: the new one takes its place.
    auto* label = new ValueLabel(text, this);
    // replaceWidget returns the old widget's layout item, which is freed here. The old label is
    // deleted later, and keywords_ then points at the new one.
    delete column_->replaceWidget(keywords_, label);
    keywords_->deleteLater();
    keywords_ = label;
}

QString TagsBlock::keywords_text() const {
    return keywords_->value();
}

}  // namespace orvane::viewer
