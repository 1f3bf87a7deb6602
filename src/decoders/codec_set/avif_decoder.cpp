// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/codec/avif_reader.h"

#include "decoders/codec_set/avif_decoder.h"
#include "decoders/codec_set/frame_array.h"
namespace orvane::decoders {

SampleArray decode_avif_array(const QByteArray& bytes) {
    return first_frame_array(decode_avif(bytes, true));
}

}  // namespace orvane::decoders
