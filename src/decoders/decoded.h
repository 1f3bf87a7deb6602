#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QList>
#include <QString>

namespace orvane::decoders {

// One (label, value) row of an information section, both display text.
using InfoRow = std::pair<QString, QString>;
using InfoRows = std::vector<InfoRow>;
// A titled section ("Arquivo", "Imagem", "Câmera", "Detalhes", "Local").
struct InfoSection {
    QString title;
    InfoRows rows;
    bool operator==(const InfoSection&) const = default;
};
using InfoSections = std::vector<InfoSection>;

struct GpsPosition {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GpsPosition&) const = default;
};

// Renders page i (from 0) of a multi-page file; throws LoadError when it cannot.
using PageLoader = std::function<QImage(int)>;

// The result of decoding one file. Made by decode(), then only read.
struct Decoded {
    QString path;
    QList<QImage> frames;
    QList<int> durations;
    int page_count = 1;
    PageLoader page_loader;
    bool animated = false;
    QString format_name;
    int width = 0;
    int height = 0;
    InfoSections info;
    std::optional<GpsPosition> gps;
    bool raw_preview = false;
    bool reduced = false;
    QString error;
    qint64 load_ms = 0;

    bool ok() const { return !frames.isEmpty() && error.isEmpty(); }
};

struct DecodeOptions {
    bool raw_full = false;
    bool apply_icc = true;
    bool first_frame = false;
    int max_side = 0;
    // Set by the caller once nobody waits for the result (the user stepped on, the window
    // closed): the decode stops at the next point that checks it and fails.
    std::shared_ptr<const std::atomic<bool>> cancel{};
};

}  // namespace orvane::decoders
