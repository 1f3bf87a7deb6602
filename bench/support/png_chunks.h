#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>

// Writing PNG files piece by piece, for benchmarks that need inputs no encoder makes for them
// (animation chunks, sizes too large to hold in memory).
namespace bench_png {

inline void put_be32(QByteArray& out, quint32 v) {
    for (int i = 3; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xff));
}

inline void put_be16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8)).append(char(v & 0xff));
}

// One chunk: length, type, data, CRC of type and data.
inline void put_chunk(QFile& file, const char* type, const QByteArray& data) {
    QByteArray chunk;
    put_be32(chunk, quint32(data.size()));
    chunk.append(type, 4).append(data);
    put_be32(chunk, quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4),
                                  uInt(chunk.size() - 4))));
    file.write(chunk);
}

// The signature and the header chunk.
inline void put_head(QFile& file, int width, int height, int depth, int colour_type) {
    file.write("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put_be32(header, quint32(width));
    put_be32(header, quint32(height));
    header.append(char(depth)).append(char(colour_type)).append(3, '\0');
    put_chunk(file, "IHDR", header);
}

// Deflates rows (each already led by its filter byte) in one zlib stream.
inline QByteArray deflate_rows(const QByteArray& rows) {
    uLongf size = compressBound(uLong(rows.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

}  // namespace bench_png
