// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/metadata/info_sections.h"

#include "decoders/codec_set/codec_set.h"
#include "decoders/codec_set/generic_reader.h"
#include "decoders/format_registry.h"
#include "decoders/loaders/loaders.h"

namespace orvane::decoders {

// The fallback for every extension: the codec set picks a decoder by the file's content.
void load_generic_codec(Decoded& record, const DecodeOptions&) {
    require_codec_set();
    const SampleArray array = read_generic(record.path);
    show_array(record, array);
    record.format_name = ext_of(record.path).toUpper();
    file_section(record);
}

}  // namespace orvane::decoders
