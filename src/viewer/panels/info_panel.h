#pragma once

#include <QScrollArea>
#include <QString>
#include <QUrl>

#include "decoders/decoded.h"

class QVBoxLayout;

namespace orvane::viewer {

// Host of the map search opened for a photo's position.
inline constexpr const char* MAP_HOST = "www.google.com";

// The map search for a position: https://MAP_HOST/maps/search/?api=1&query=LAT,LON with six
// decimals and a point as decimal separator, whatever the locale.
QUrl map_url(const decoders::GpsPosition& position);

// The information panel beside the canvas: the sections that decoding gathered, a link to the map
// for photos with a position, and the time the decode took.
class InfoPanel : public QScrollArea {
    Q_OBJECT

  public:
    explicit InfoPanel(QWidget* parent);

    // Fills the panel for a record, or empties it for null.
    void fill(const decoders::Decoded* record);

    QVBoxLayout* info_layout() const { return info_layout_; }

  private:
    void clear_layout();
    void add_section(const decoders::InfoSection& section);

    QVBoxLayout* info_layout_;
};

}  // namespace orvane::viewer
