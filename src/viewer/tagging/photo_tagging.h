#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "decoders/metadata/tag_edit.h"
#include "viewer/loading/viewer_record.h"

class QAction;
class QWidget;

namespace orvane::viewer {

class InfoPanel;
class Settings;

// What rating and keywords need from the rest of the viewer: the record on display, the toast
// and the warning box.
struct TagHooks {
    std::function<RecordPtr()> record;
    std::function<void(const QString& text)> toast;
    std::function<void(const QString& title, const QString& text)> warn;
};

// The rating and keywords of the photo on display: the keys Alt+0 … Alt+5 (0 clears) and Alt+X
// (reject), the stars and the keyword button of the information panel, and the keyword dialog.
// Each change is written at once through the codec module's tag writer, into the file or its
// XMP sidecar as the setting "tags_write_to" says, never into a file changed since it was read;
// a failure is told in a warning and changes nothing shown.
class PhotoTagging : public QObject {
    Q_OBJECT

  public:
    PhotoTagging(QWidget& window, InfoPanel& panel, Settings& settings, TagHooks hooks);

    std::array<QAction*, 6> a_rate{};  // index = stars, 0 clears
    QAction* a_reject = nullptr;
    QAction* a_keywords = nullptr;
    // The rating actions in menu order: the reject, then none to five stars.
    QList<QAction*> rating_actions() const;

    // The record now on display was put in the panel: its tags are read and shown while the
    // panel is visible.
    void show(const RecordPtr& record);
    // Writes a rating (-1 … 5) or the keywords into the photo on display; true when written.
    bool rate(int rating);
    bool set_keywords(const QStringList& keywords);
    // Opens the keyword dialog for the photo on display and writes what it gives.
    void edit_keywords();
    // Enables the actions by what is displayed.
    void update_state();

    // The tags of the photo on display as last read or written, if any.
    const std::optional<decoders::StoredTags>& shown() const { return shown_; }

  signals:
    // A photo's tags were written (the catalogue follows).
    void tagsWritten(const QString& path, const decoders::StoredTags& stored);

  private:
    bool write(decoders::TagEdit edit, const QString& title, const QString& done);
    // The tags of the photo on display, read now when they were not.
    const decoders::StoredTags* current_tags();
    void remember(const QStringList& keywords);

    QWidget& window_;
    InfoPanel& panel_;
    Settings& settings_;
    TagHooks hooks_;
    QString shown_path_;
    std::optional<decoders::StoredTags> shown_;
    QStringList seen_keywords_;  // suggestions: every keyword met in this session
};

}  // namespace orvane::viewer
