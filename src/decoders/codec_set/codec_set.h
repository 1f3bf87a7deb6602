#pragma once

#include <QByteArray>
#include <QString>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// The codec set: our own collection of decoders for the formats that the image codec library does
// not read (or reads poorly), all behind one interface. Each decoder takes a whole file's bytes and
// returns a sample array.
using ArrayDecoder = SampleArray (*)(const QByteArray& bytes);

// The name used in the " indisponível" texts.
inline const QString CODEC_SET_NAME = QStringLiteral("conjunto de codecs");

// Probes the libraries behind the codec set once per process (thread-safe); false when one of them
// is missing or unusable at run time.
bool codec_set_available();
// Throws LoadError("conjunto de codecs indisponível") when the set is not available.
void require_codec_set();

// The largest file the codec set reads into memory.
inline constexpr qint64 MAX_FILE_BYTES = qint64(2) << 30;

// The whole file's bytes; throws LoadError when it cannot be read.
QByteArray read_bytes(const QString& path);

}  // namespace orvane::decoders
