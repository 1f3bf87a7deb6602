#include "decoders/codec/own_formats.h"

#include <functional>

#include <QFile>
#include <QHash>

#include "decoders/codec/apng_reader.h"
#include "decoders/codec/avif_reader.h"
#include "decoders/codec/blp_reader.h"
#include "decoders/codec/emf_reader.h"
#include "decoders/codec/fli_reader.h"
#include "decoders/codec/ftex_reader.h"
#include "decoders/codec/gbr_reader.h"
#include "decoders/codec/icns_reader.h"
#include "decoders/codec/ico_reader.h"
#include "decoders/codec/iim_reader.h"
#include "decoders/codec/im_reader.h"
#include "decoders/codec/jxl_reader.h"
#include "decoders/codec/mic_reader.h"
#include "decoders/codec/msp_reader.h"
#include "decoders/codec/pcd_reader.h"
#include "decoders/codec/pxr_reader.h"
#include "decoders/codec/qoi_reader.h"
#include "decoders/codec/spider_reader.h"
#include "decoders/codec/xv_thumb_reader.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

constexpr qint64 HEAD_BYTES = 1 << 16;
// Files larger than a QByteArray can hold are left to the library readers.
constexpr qint64 MAX_FILE_BYTES = qint64(2047) << 20;

struct OwnReader {
    QString format_id;
    std::function<bool(const QByteArray& head)> accepts;
    std::function<FrameSet(const QByteArray& bytes)> decode;
};

// AVIF files: only sequences need our reader; libvips shows still images itself.
bool is_avif_sequence(const QByteArray& head) {
    if (!looks_like_avif(head)) return false;
    const quint32 box = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16) |
                        (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
    return head.left(qsizetype(std::min<quint32>(box, quint32(head.size())))).contains("avis");
}

// Which reader serves an extension. Entries that share a reader share a row.
const QHash<QString, OwnReader>& readers() {
    static const QHash<QString, OwnReader> table = [] {
        QHash<QString, OwnReader> t;
        const OwnReader apng{QStringLiteral("PNG"), png_is_animated,
                             [](const QByteArray& b) { return decode_apng(b); }};
        const OwnReader avif{QStringLiteral("AVIF"), is_avif_sequence,
                             [](const QByteArray& b) { return decode_avif(b); }};
        const OwnReader fli{QStringLiteral("FLI"), looks_like_fli,
                            [](const QByteArray& b) { return decode_fli(b); }};
        const OwnReader ico{QStringLiteral("ICO"), looks_like_ico, decode_ico};
        t.insert(QStringLiteral("png"), apng);
        t.insert(QStringLiteral("apng"), apng);
        t.insert(QStringLiteral("avif"), avif);
        t.insert(QStringLiteral("avifs"), avif);
        t.insert(QStringLiteral("jxl"), {QStringLiteral("JXL"), jxl_is_animated,
                                         [](const QByteArray& b) { return decode_jxl(b); }});
        t.insert(QStringLiteral("fli"), fli);
        t.insert(QStringLiteral("flc"), fli);
        t.insert(QStringLiteral("qoi"), {QStringLiteral("QOI"), looks_like_qoi, decode_qoi});
        t.insert(QStringLiteral("ico"), ico);
        t.insert(QStringLiteral("cur"), {QStringLiteral("CUR"), looks_like_ico, decode_ico});
        t.insert(QStringLiteral("icns"), {QStringLiteral("ICNS"), looks_like_icns, decode_icns});
        t.insert(QStringLiteral("blp"), {QStringLiteral("BLP"), looks_like_blp, decode_blp});
        t.insert(QStringLiteral("ftc"), {QStringLiteral("FTEX"), looks_like_ftex, decode_ftex});
        t.insert(QStringLiteral("ftu"), {QStringLiteral("FTEX"), looks_like_ftex, decode_ftex});
        t.insert(QStringLiteral("gbr"), {QStringLiteral("GBR"), looks_like_gbr, decode_gbr});
        t.insert(QStringLiteral("iim"), {QStringLiteral("IIM"), looks_like_iim, decode_iim});
        t.insert(QStringLiteral("im"), {QStringLiteral("IM"), looks_like_im, decode_im});
        t.insert(QStringLiteral("mic"), {QStringLiteral("MIC"), looks_like_mic, decode_mic});
        t.insert(QStringLiteral("msp"), {QStringLiteral("MSP"), looks_like_msp, decode_msp});
        t.insert(QStringLiteral("emf"), {QStringLiteral("EMF"), looks_like_emf, decode_emf});
        t.insert(QStringLiteral("pcd"), {QStringLiteral("PCD"), looks_like_pcd, decode_pcd});
        t.insert(QStringLiteral("pxr"), {QStringLiteral("PXR"), looks_like_pxr, decode_pxr});
        t.insert(QStringLiteral("spi"),
                 {QStringLiteral("SPIDER"), looks_like_spider, decode_spider});
        t.insert(QStringLiteral("xv"),
                 {QStringLiteral("XV"), looks_like_xv_thumb, decode_xv_thumb});
        return t;
    }();
    return table;
}

}  // namespace

std::optional<OwnImage> read_own_format(const QString& path, const QString& ext) {
    const auto it = readers().constFind(ext);
    if (it == readers().constEnd()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;  // the library reports the error
    const QByteArray head = file.read(HEAD_BYTES);
    if (!it->accepts(head)) return std::nullopt;
    if (file.size() > MAX_FILE_BYTES) throw LoadError(QStringLiteral("arquivo grande demais"));
    QByteArray bytes = head;
    if (file.size() > head.size()) bytes.append(file.readAll());

    const FrameSet set = it->decode(bytes);
    bytes = QByteArray();
    OwnImage own;
    try {
        own.image = frame_set_to_vips(set);
    } catch (const vips::VError& error) {
        throw LoadError(QString::fromUtf8(error.what()).trimmed());
    }
    own.format_id = it->format_id;
    own.animated = set.animated && set.frames.size() > 1;
    return own;
}

}  // namespace orvane::decoders
