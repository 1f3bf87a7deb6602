#pragma once

#include <QByteArray>

namespace orvane::testing {

// Files on which a decoding library runs away (loops or computes for minutes) rather than
// allocating: they must end with an error within the helper's deadline.

// A 2,200-byte Phase One IIQ whose metadata directory claims 4 billion entries: LibRaw's parser
// walks them past the end of the file.
QByteArray phase_one_endless_directory();

// A JPEG-LS file of side x side RGB encoded by CharLS and cut after keep bytes: CharLS decodes on
// through the missing data for seconds before it refuses the file.
QByteArray cut_jpeg_ls(int side, qsizetype keep);

// A one-page PDF whose page draws form `depth`, each form drawing the one below it twice: 2^depth
// fills from a file of a few kilobytes.
QByteArray pdf_nested_forms(int depth);

// An SVG whose DTD declares an entity of `length` characters and uses it `uses` times, its <svg>
// element beyond the first bytes a content sniffer reads.
QByteArray svg_entity_bomb(int length, int uses);

}  // namespace orvane::testing
