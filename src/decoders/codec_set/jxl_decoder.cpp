// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/codec/jxl_reader.h"

#include "decoders/codec_set/frame_array.h"
#include "decoders/codec_set/jxl_decoder.h"
namespace orvane::decoders {

SampleArray decode_jxl_array(const QByteArray& bytes) {
    return first_frame_array(decode_jxl(bytes, true));
}

}  // namespace orvane::decoders
