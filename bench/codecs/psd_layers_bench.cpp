// A 100-layer Photoshop document opens in the time of its composite alone: the reader skips the
// layer section by its length. Writes both documents (same composite) and times decode() on each.
// Usage: bench_psd_layers [side] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "decoders/decode.h"

using namespace orvane::decoders;
using Clock = std::chrono::steady_clock;

namespace {

void be(QByteArray& b, quint64 v, int n) {
    for (int i = n - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xff));
}

// A layer and mask section with `layers` full-size RGB layers stored raw.
QByteArray layer_section(int layers, int side) {
    QByteArray info;
    be(info, quint64(layers), 2);
    for (int l = 0; l < layers; ++l) {
        be(info, 0, 4);
        be(info, 0, 4);
        be(info, quint64(side), 4);
        be(info, quint64(side), 4);
        be(info, 3, 2);
        for (int c = 0; c < 3; ++c) {
            be(info, quint64(c), 2);
            be(info, quint64(2 + side * side), 4);
        }
        info.append("8BIMnorm");
        info.append(char(255));
        info.append('\0');
        info.append('\0');
        info.append('\0');
        QByteArray extra;
        be(extra, 0, 4);  // mask data
        be(extra, 0, 4);  // blending ranges
        const QByteArray name = QByteArray("Camada ") + QByteArray::number(l);
        QByteArray pascal;
        pascal.append(char(name.size()));
        pascal.append(name);
        while (pascal.size() % 4) pascal.append('\0');
        extra.append(pascal);
        be(info, quint64(extra.size()), 4);
        info.append(extra);
    }
    for (int l = 0; l < layers; ++l) {
        for (int c = 0; c < 3; ++c) {
            be(info, 0, 2);  // raw
            info.append(QByteArray(side * side, char((l * 7 + c * 50) & 0xff)));
        }
    }
    if (info.size() % 2) info.append('\0');
    QByteArray section;
    be(section, quint64(info.size()), 4);
    section.append(info);
    be(section, 0, 4);  // global layer mask
    return section;
}

QByteArray document(int layers, int side) {
    QByteArray b("8BPS");
    be(b, 1, 2);
    b.append(QByteArray(6, '\0'));
    be(b, 3, 2);
    be(b, quint64(side), 4);
    be(b, quint64(side), 4);
    be(b, 8, 2);
    be(b, 3, 2);
    be(b, 0, 4);
    be(b, 0, 4);
    const QByteArray section = layers ? layer_section(layers, side) : QByteArray();
    be(b, quint64(section.size()), 4);
    b.append(section);
    be(b, 0, 2);  // raw composite
    for (int c = 0; c < 3; ++c) b.append(QByteArray(side * side, char(40 + c * 60)));
    return b;
}

double time_ms(const QString& path, int runs) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        const Decoded d = decode(path);
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!d.ok()) {
            std::printf("decode failed: %s\n", qPrintable(d.error));
            return -1;
        }
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    initialize_decoders();
    const int side = argc > 1 ? std::max(16, atoi(argv[1])) : 1024;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    QTemporaryDir dir;
    // The .psb extension sends the file straight to the composite reader (the .psd chain tries
    // the codec library first).
    const QString flat = dir.filePath(QStringLiteral("flat.psb"));
    const QString layered = dir.filePath(QStringLiteral("layered.psb"));
    for (const auto& [path, layers] : {std::pair{flat, 0}, std::pair{layered, 100}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray doc = document(layers, side);
        // PSB: version 2 and an 8-byte layer section length.
        doc[5] = 2;
        const int at = 26 + 8;
        const quint32 len = (quint8(doc[at]) << 24) | (quint8(doc[at + 1]) << 16) |
                            (quint8(doc[at + 2]) << 8) | quint8(doc[at + 3]);
        QByteArray wide;
        be(wide, len, 8);
        doc.replace(at, 4, wide);
        f.write(doc);
    }
    const double a = time_ms(flat, runs);
    const double b = time_ms(layered, runs);
    std::printf("composite only      %8.2f ms  (%lld bytes)\n", a, QFile(flat).size());
    std::printf("100 layers + same   %8.2f ms  (%lld bytes)\n", b, QFile(layered).size());
    std::printf("ratio layered/flat  %8.2f   (anchor: 1.0, the layers are skipped by length)\n",
                b / a);
    return 0;
}
