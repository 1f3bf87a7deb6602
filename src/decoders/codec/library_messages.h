#pragma once

namespace orvane::decoders {

// Sends the messages of the image libraries (libvips and what it wraps, Qt's image plugins) to
// our log on "orvanephotos.decoders" instead of standard error. Remarks about a file (a profile
// ignored, a damaged tile, a plugin's warning) become INFO records, libvips' critical errors
// WARNING records. Other Qt messages keep going where they went before. Once per process; later
// calls do nothing.
void route_library_messages();

}  // namespace orvane::decoders
