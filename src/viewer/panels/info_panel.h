#pragma once

#include <QScrollArea>
#include <QString>
#include <QUrl>

#include "decoders/decoded.h"

class QVBoxLayout;

namespace orvane::viewer {

class TagsBlock;

// Host of the map search opened for a photo's position.
inline constexpr const char* MAP_HOST = "www.google.com";

// The map search for a position: https://MAP_HOST/maps/search/?api=1&query=LAT,LON with six
// decimals and a point as decimal separator, whatever the locale.
QUrl map_url(const decoders::GpsPosition& position);

// The information panel beside the canvas: the rating and keywords of the photo (once shown with
// show_tags), the sections that decoding gathered, a link to the map for photos with a position,
// and the time the decode took.
class InfoPanel : public QScrollArea {
    Q_OBJECT

  public:
    explicit InfoPanel(QWidget* parent);

    // Fills the panel for a record, or empties it for null.
    void fill(const decoders::Decoded* record);

    // Shows the rating and keywords the photo holds, above the sections of a photo that opened.
    void show_tags(int rating, const QStringList& keywords);
    // The block of the rating and keywords, or null when the panel shows no photo.
    TagsBlock* tags_block() const { return tags_; }

    QVBoxLayout* info_layout() const { return info_layout_; }

  signals:
    // A click on the stars, and on the keyword button, of the photo shown.
    void ratingChosen(int rating);
    void keywordsRequested();

  private:
    void clear_layout();
    void add_section(const decoders::InfoSection& section);

    QVBoxLayout* info_layout_;
    TagsBlock* tags_ = nullptr;
};

}  // namespace orvane::viewer
