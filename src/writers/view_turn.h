#pragma once

namespace orvane::viewer {

// The eight ways of turning and mirroring an image, named after TurboJPEG's transforms.
enum class Turn { None, FlipH, FlipV, Transpose, Transverse, Rot90, Rot180, Rot270 };

// One turn equal to: the EXIF orientation (1..8) applied first, then the view's rotation (0, 90,
// 180, 270 clockwise), then the horizontal and the vertical mirror, as the canvas shows them.
Turn combined_turn(int orientation, int rotation, bool flip_h, bool flip_v);

}  // namespace orvane::viewer
