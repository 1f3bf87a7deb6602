/*
 * Handles star ratings, rejection and keywords for the displayed photo. Window shortcuts and the
 * info panel's signals all lead to rate or edit_keywords, which build a TagEdit for write to pass
 * to the codec module. The tags of the shown file are read lazily and cached in shown_ for
 * shown_path_, and every keyword met is gathered as a suggestion for the dialog. hooks_ supplies
 * the current record, warnings and toasts, and update_state enables the actions only while a
 * decoded record is present.
 */
#include "viewer/tagging/photo_tagging.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QWidget>

#include "decoders/codec_module.h"
#include "dialogs/keyword_dialog.h"
#include "settings/settings.h"
#include "theme/icons.h"
#include "viewer/browsing/file_order.h"
#include "viewer/browsing/file_stamp.h"
#include "viewer/panels/info_panel.h"

namespace orvane::viewer {

namespace {

// The window owns the action and it is added to the window, so its shortcut works without a menu.
// An empty key sets no shortcut, and the portable text format parses "Alt+1" independently of
// locale.
QAction* make_action(QWidget& window, const QString& text, const QString& key) {
    auto* action = new QAction(text, &window);
    if (!key.isEmpty()) action->setShortcut(QKeySequence(key, QKeySequence::PortableText));
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

// REJECTED is tested first, and one star gets the singular text.
QString rating_text(int rating) {
    if (rating == decoders::REJECTED) return QStringLiteral("Rejeitada");
    if (rating == 0) return QStringLiteral("Sem classificação");
    if (rating == 1) return QStringLiteral("Classificação: 1 estrela");
    return QStringLiteral("Classificação: %1 estrelas").arg(rating);
}

// canonicalFilePath is empty for a path that does not exist, so two missing files compare as the
// same.
bool same_file(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

}  // namespace

PhotoTagging::PhotoTagging(QWidget& window, InfoPanel& panel, Settings& settings, TagHooks hooks)
    : QObject(&window),
      window_(window),
      panel_(panel),
      settings_(settings),
      hooks_(std::move(hooks)) {
    // One action per star count from 0 to MAX_RATING, with Alt and the count as shortcut; Alt+0
    // clears the rating. a_rate must therefore hold MAX_RATING + 1 entries.
    for (int stars = 0; stars <= decoders::MAX_RATING; ++stars) {
        const QString text = stars == 0   ? QStringLiteral("Sem classificação")
                             : stars == 1 ? QStringLiteral("1 estrela")
                                          : QStringLiteral("%1 estrelas").arg(stars);
        a_rate[size_t(stars)] = make_action(window, text, QStringLiteral("Alt+%1").arg(stars));
        connect(a_rate[size_t(stars)], &QAction::triggered, this, [this, stars] { rate(stars); });
    }
    a_reject = make_action(window, QStringLiteral("Rejeitar"), QStringLiteral("Alt+X"));
    connect(a_reject, &QAction::triggered, this, [this] { rate(decoders::REJECTED); });
    a_keywords = make_action(window, QStringLiteral("Palavras-chave…"), QStringLiteral("Ctrl+K"));
    a_keywords->setIcon(theme::icon(QStringLiteral("edit")));
    connect(a_keywords, &QAction::triggered, this, [this] { edit_keywords(); });
    connect(&panel_, &InfoPanel::ratingChosen, this, [this](int rating) { rate(rating); });
    connect(&panel_, &InfoPanel::keywordsRequested, this, [this] { edit_keywords(); });
    // Called after building the actions, so they start disabled while no decoded record is
    // present.
    update_state();
}

QList<QAction*> PhotoTagging::rating_actions() const {
    QList<QAction*> out{a_reject};
    for (QAction* action : a_rate) out.append(action);
    return out;
}

void PhotoTagging::show(const RecordPtr& record) {
    // The cache is dropped on every call, even for the same record, so the tags are read again
    // when next needed.
    shown_.reset();
    shown_path_.clear();
    if (!record || !record->ok()) return;
    shown_path_ = record->path;
    // Reading a file's metadata costs a little: only for the panel in view, else on a change.
    if (!panel_.isVisible()) return;
    if (const decoders::StoredTags* tags = current_tags())
        panel_.show_tags(tags->rating, tags->keywords);
}

const decoders::StoredTags* PhotoTagging::current_tags() {
    if (shown_path_.isEmpty()) return nullptr;
    // Tags are read at most once per shown path, and their keywords join the suggestions.
    if (!shown_) {
        shown_ = decoders::codec_module().stored_tags(shown_path_);
        remember(shown_->keywords);
    }
    // The pointer stays valid only until the next show or successful write replaces shown_.
    return &*shown_;
}

void PhotoTagging::remember(const QStringList& keywords) {
    for (const QString& keyword : keywords)
        if (!seen_keywords_.contains(keyword)) seen_keywords_.append(keyword);
}

bool PhotoTagging::rate(int rating) {
    decoders::TagEdit edit;
    edit.rating = rating;
    return write(edit, QStringLiteral("Classificação"), rating_text(rating));
}

bool PhotoTagging::set_keywords(const QStringList& keywords) {
    decoders::TagEdit edit;
    edit.keyword_change = decoders::KeywordChange::Replace;
    edit.keywords = keywords;
    return write(edit, QStringLiteral("Palavras-chave"), QStringLiteral("Palavras-chave gravadas"));
}

void PhotoTagging::edit_keywords() {
    const RecordPtr record = hooks_.record();
    // The enabled check also stops the panel's request while no decoded record is present.
    if (!record || !record->ok() || !a_keywords->isEnabled()) return;
    // If the record changed since the last show, the cache is rebuilt first, so the dialog starts
    // from this file's keywords.
    if (shown_path_ != record->path) show(record);
    const decoders::StoredTags* tags = current_tags();
    if (!tags) return;
    QStringList suggestions = seen_keywords_;
    suggestions.sort(Qt::CaseInsensitive);
    dialogs::KeywordDialog dialog(display_name(record->path), tags->keywords, suggestions,
                                  &window_);
    if (dialog.exec() != QDialog::Accepted) return;
    // An unchanged list, in the same order, writes nothing.
    if (dialog.keywords() == tags->keywords) return;
    set_keywords(dialog.keywords());
}

bool PhotoTagging::write(decoders::TagEdit edit, const QString& title, const QString& done) {
    const RecordPtr record = hooks_.record();
    if (!record || !record->ok()) return false;
    // Tags go to an XMP sidecar only when the setting reads "xmp".
    edit.to_sidecar = settings_.get_string(QStringLiteral("tags_write_to")) == QLatin1String("xmp");
    edit.read_stamp = record->source_stamp;
    const decoders::TagWriteResult result = decoders::codec_module().write_tags(record->path, edit);
    if (!result.ok) {
        hooks_.warn(title, QStringLiteral("Não foi possível gravar:\n") + result.error);
        return false;
    }
    // Only the metadata changed: the pictures shown are still the file's, and a later save into
    // the file is not refused for this write of ours.
    if (same_file(result.written, record->path)) record->source_stamp = file_stamp(record->path);
    shown_path_ = record->path;
    // The cache takes the stored result directly instead of reading the file again.
    shown_ = result.stored;
    remember(result.stored.keywords);
    panel_.show_tags(result.stored.rating, result.stored.keywords);
    const bool sidecar = !same_file(result.written, record->path);
    // The toast says when the tags went into a sidecar file next to the image.
    hooks_.toast(sidecar ? done + QStringLiteral(" (arquivo .xmp ao lado)") : done);
    emit tagsWritten(record->path, result.stored);
    return true;
}

void PhotoTagging::update_state() {
    // The record hook may be empty, so an unset hook counts as no record.
    const RecordPtr record = hooks_.record ? hooks_.record() : RecordPtr();
    const bool ok = record && record->ok();
    // rating_actions includes the reject action, so it is enabled and disabled together with the
    // stars.
    for (QAction* action : rating_actions()) action->setEnabled(ok);
    a_keywords->setEnabled(ok);
}

}  // namespace orvane::viewer
