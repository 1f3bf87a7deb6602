#pragma once

#include <functional>
#include <future>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "gallery/catalogue_opener.h"
#include "gallery/gallery_hooks.h"
#include "library/query_options.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class BatchActions;
class BatchBar;
class CardMenu;
class CollectionHero;
class FilterBar;
class GalleryModel;
class GallerySidebar;
class LibraryManager;
class PageQuery;
class PagingBar;
class PhotoGrid;
class PhotoSourcesDialog;
class ScanControl;
class Signals;
class SimilarView;

// The library window: pages through the catalogue as a grid of cards, filters it, keeps it
// current by scanning the photo sources in the background and hands pictures to the viewer.
// A composition root: the filter bar, sidebar, banner, paging row, scan control, the catalogue's
// opener and the page query own their state; the window keeps what they share (the catalogue,
// the pools, the query number).
// Closing hides it; shutdown() ends it for good.
class Gallery : public QMainWindow {
    Q_OBJECT

  public:
    // database: the catalogue file; empty for "biblioteca.sqlite3" in the data directory.
    // cache_directory: the thumbnail cache; empty for "miniaturas" in the data directory.
    explicit Gallery(QWidget* parent = nullptr, GalleryHooks hooks = {},
                     const QString& database = {}, const QString& cache_directory = {});
    ~Gallery() override;

    void load();
    void reset_query();
    void turn(int delta);
    void refresh_roots();
    // The source list changed outside a scan: the review flag, the folder box and then the
    // query follow it.
    void sources_changed();
    void start_scan(const QStringList& roots, bool replace_sources = false);
    void choose_locations();
    void add_folder();
    void manage_library();
    void start_slideshow();
    void toggle_favorite();
    // A photo's rating and keywords were written by the viewer: its row follows.
    void tags_written(const QString& path, int rating, const QStringList& keywords);
    void reveal_current();
    void open_current(const QModelIndex& index);
    // Shows the catalogued photos like the one at path in the grid until the user goes back.
    void show_similar(const QString& path);
    void toggle_maximized();
    void toggle_fullscreen();
    void leave_fullscreen();
    void set_card_width(int value);
    void resize_cards();
    // Columns of at least card_width in a viewport that wide; cards fill their cells.
    void layout_cards(int viewport_width);
    void shutdown();

    // ---- shared with the library manager and the self-test ----
    // Null until the catalogue has been opened on the pool, and when it cannot be opened.
    std::shared_ptr<const library::Library> library;
    QThreadPool* pool = nullptr;  // 2 threads: queries, covers, scans, jobs
    GalleryModel* model = nullptr;
    bool closing = false;
    bool busy() const;
    qint64 page = 0;
    qint64 total = 0;
    int query_id = 0;
    bool initial_import_scheduled = false;
    bool initial_import_handled = false;
    bool sources_need_review = false;
    int card_width = 220;

    // ---- collaborators and widgets ----
    GallerySidebar* sidebar = nullptr;
    CollectionHero* hero = nullptr;
    ScanControl* scan = nullptr;
    FilterBar* filters = nullptr;
    PagingBar* paging = nullptr;
    PhotoGrid* view = nullptr;
    BatchBar* batch_bar = nullptr;
    BatchActions* batch = nullptr;
    SimilarView* similar = nullptr;
    CardMenu* card_menu = nullptr;
    QLabel* status = nullptr;
    QPushButton* slideshow_button = nullptr;
    QSpinBox* interval = nullptr;
    QPushButton* maximize_button = nullptr;
    QPushButton* fullscreen_button = nullptr;
    QPointer<PhotoSourcesDialog> sources_dialog;
    LibraryManager* manager = nullptr;

    // Shows a file in the file manager; tests replace it.
    std::function<void(const QString& path)> reveal_in_folder;

  signals:
    void openImage(const QString& path);
    void slideshowRequested(const QStringList& paths);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* build_body(QWidget* parent);
    void connect_parts();
    void initial_import();
    void results(int number, const library::QueryPage& page);
    void cover_ready(int number, const QImage& image);
    // The similar photos' view and the cards' menu (gallery_similar.cpp).
    void connect_similar();
    // The batch actions over the selected cards (gallery_batch.cpp).
    void connect_batch();
    void similar_arrived(const QList<library::CatalogueRow>& rows);
    void scan_finished();
    void selection_changed();
    void set_slide_interval(int seconds);
    void update_window_buttons();
    void set_status(const QString& text);
    bool review_needed() const;
    static bool review_needed(const QStringList& roots);
    // Opens the catalogue on the pool; opened() takes it, or the status tells why it failed.
    void open_catalogue();
    void opened(std::shared_ptr<const library::Library> catalogue, const QStringList& roots);

    GalleryHooks hooks_;
    CatalogueOpener* opener_ = nullptr;
    PageQuery* query_ = nullptr;
    bool import_waiting_ = false;  // the first-show import came while the catalogue was opening
    Signals* favorite_signals_ = nullptr;
    Signals* tag_signals_ = nullptr;
    bool was_maximized_ = false;
    QString similar_waiting_;  // asked for while the catalogue was opening
    // What the last batch did: the status line keeps it over the page it asked for again.
    QString batch_note_;
    // The cards chosen when the batch ended, chosen again on the page it asked for.
    QStringList batch_selection_;
};

}  // namespace orvane::gallery
