#include "decoders/info_sections.h"

namespace orvane::decoders {

// Provisional: the sections are filled in by the information-sections work.
ExifSections exif_sections(const std::optional<ExifReader>&) { return {}; }
void file_section(Decoded&, const InfoRows&) {}
InfoRows mode_label(const CodecImage&) { return {}; }
QString human_size(qint64 bytes) { return QString::number(bytes) + QStringLiteral(" bytes"); }

}  // namespace orvane::decoders
