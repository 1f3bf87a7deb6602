#include "viewer/saving/in_place_save.h"

#include "viewer/saving/jpeg_turn.h"
#include "viewer/saving/reencode.h"
#include "viewer/saving/view_turn.h"

namespace orvane::viewer {

SaveRoute save_turned(const QString& path, int rotation, bool flip_h, bool flip_v,
                      bool allow_lossless) {
    const QByteArray bytes = read_file(path);
    // A JPEG turns in its compressed form when no block has to be trimmed.
    if (allow_lossless && is_single_jpeg(bytes)) {
        const Turn turn = combined_turn(jpeg_orientation(bytes), rotation, flip_h, flip_v);
        if (const std::optional<QByteArray> lossless = turn_jpeg_losslessly(bytes, turn)) {
            write_bytes_atomically(path, *lossless);
            return SaveRoute::Lossless;
        }
    }
    reencode_in_place(path, bytes, rotation, flip_h, flip_v);
    return SaveRoute::Reencoded;
}

}  // namespace orvane::viewer
