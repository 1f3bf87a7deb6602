#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QMetaType>

#include "decoders/decoded.h"
#include "viewer/browsing/file_stamp.h"

namespace orvane::viewer {

// Rendered pages of a multi-page record, page number -> image, in insertion order.
using PageList = std::vector<std::pair<int, QImage>>;

// A decoded record as the viewer handles it: the decoder's result plus the stamp of the file
// taken before decoding, the id of the request that produced it and the pages rendered so far.
// Shared by the cache, the record on display and page tasks; only the interface thread changes
// it after it arrived (page tasks read path and page_loader alone).
struct ViewerRecord : decoders::Decoded {
    std::optional<FileStamp> source_stamp;
    quint64 request_id = 0;
    PageList pages;  // empty until first displayed; then page 0 is the first frame

    // Bytes of pixels the record keeps alive: every animation frame and every rendered page
    // that does not share its pixels with a frame (page 0 is the first frame itself).
    qint64 bytes() const {
        qint64 total = 0;
        for (const QImage& frame : frames) total += frame.sizeInBytes();
        for (const auto& [number, page] : pages) {
            const bool shared = std::any_of(frames.begin(), frames.end(), [&](const QImage& f) {
                return f.cacheKey() == page.cacheKey();
            });
            if (!shared) total += page.sizeInBytes();
        }
        return total;
    }
};

using RecordPtr = std::shared_ptr<ViewerRecord>;

}  // namespace orvane::viewer

Q_DECLARE_METATYPE(orvane::viewer::RecordPtr)
