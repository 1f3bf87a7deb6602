/*
 * Decides whether a file is read by one of the project's own decoders instead of libvips, and runs
 * that decoder. read_own_format first asks the reader registered for the file's extension, then
 * each signature reader in list order, judging only the file's first 64 KiB. guess_own_format asks
 * only the guess readers. The first reader whose accepts returns true gets the whole file through
 * run_reader. run_reader decodes the file to a FrameSet and converts it to a libvips image tagged
 * with the reader's format id. An empty result leaves the file to the libraries.
 */
#include "decoders/codec/own_formats.h"

#include <functional>

#include <QFile>
#include <QHash>

#include "decoders/codec/apng_reader.h"
#include "decoders/codec/avif_reader.h"
#include "decoders/codec/blp_reader.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/emf_reader.h"
#include "decoders/codec/fli_reader.h"
#include "decoders/codec/ftex_reader.h"
#include "decoders/codec/gbr_reader.h"
#include "decoders/codec/gif_reader.h"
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

// Every accepts check sees at most these first 65536 bytes, so a marker found only later in the
// file goes unseen.
constexpr qint64 HEAD_BYTES = 1 << 16;
// Files larger than a QByteArray can hold are left to the library readers.
constexpr qint64 MAX_FILE_BYTES = qint64(2047) << 20;

using Decoder = std::function<FrameSet(const QByteArray& bytes, bool first_frame)>;

struct OwnReader {
    QString format_id;
    std::function<bool(const QByteArray& head)> accepts;
    Decoder decode;
};

// A reader of still images: the first-frame flag changes nothing.
template <FrameSet (*decode)(const QByteArray&)>
FrameSet still(const QByteArray& bytes, bool) {
    return decode(bytes);
}

// AVIF files: only sequences need our reader; libvips shows still images itself.
bool is_avif_sequence(const QByteArray& head) {
    if (!looks_like_avif(head)) return false;
    // The first box's size is read big-endian from bytes 0..3. The "avis" brand is searched for
    // only inside that box, clamped to the head: a box size of 32 searches the first 32 bytes, and
    // a size of 0 searches nothing.
    const quint32 box = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16) |
                        (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
    return head.left(qsizetype(std::min<quint32>(box, quint32(head.size())))).contains("avis");
}

// Built on first use, so that a decode started during another file's static initialisation
// (a test's child process, say) never meets a reader that is not constructed yet.
struct OwnReaders {
    OwnReader APNG{QStringLiteral("PNG"), png_is_animated, decode_apng};
    OwnReader AVIF{QStringLiteral("AVIF"), is_avif_sequence, decode_avif};
    OwnReader JXL{QStringLiteral("JXL"), jxl_needs_own_reader, decode_jxl};
    OwnReader FLI{QStringLiteral("FLI"), looks_like_fli, decode_fli};
    OwnReader GIF{QStringLiteral("GIF"), looks_like_gif, decode_gif};
    OwnReader QOI{QStringLiteral("QOI"), looks_like_qoi, still<decode_qoi>};
    OwnReader ICO{QStringLiteral("ICO"), looks_like_ico, still<decode_ico>};
    // ICO and CUR share one check and one decoder. Only the extension table picks CUR, so a cursor
    // under another extension reaches ICO through by_guess and gets the format id ICO.
    OwnReader CUR{QStringLiteral("CUR"), looks_like_ico, still<decode_ico>};
    OwnReader ICNS{QStringLiteral("ICNS"), looks_like_icns, still<decode_icns>};
    OwnReader BLP{QStringLiteral("BLP"), looks_like_blp, still<decode_blp>};
    OwnReader FTEX{QStringLiteral("FTEX"), looks_like_ftex, still<decode_ftex>};
    OwnReader GBR{QStringLiteral("GBR"), looks_like_gbr, still<decode_gbr>};
    OwnReader IIM{QStringLiteral("IIM"), looks_like_iim, still<decode_iim>};
    OwnReader IM{QStringLiteral("IM"), looks_like_im, still<decode_im>};
    OwnReader MIC{QStringLiteral("MIC"), looks_like_mic, still<decode_mic>};
    OwnReader MSP{QStringLiteral("MSP"), looks_like_msp, still<decode_msp>};
    OwnReader EMF{QStringLiteral("EMF"), looks_like_emf, still<decode_emf>};
    OwnReader PCD{QStringLiteral("PCD"), looks_like_pcd, still<decode_pcd>};
    OwnReader PXR{QStringLiteral("PXR"), looks_like_pxr, still<decode_pxr>};
    OwnReader SPIDER{QStringLiteral("SPIDER"), looks_like_spider, still<decode_spider>};
    OwnReader XV{QStringLiteral("XV"), looks_like_xv_thumb, still<decode_xv_thumb>};
};

const OwnReaders& own_readers() {
    static const OwnReaders r;
    return r;
}

// Which reader serves an extension.
const QHash<QString, const OwnReader*>& readers() {
    const OwnReaders& r = own_readers();
    // Keys are lower case and QHash lookup is case-sensitive, so an extension is found only in
    // exactly this form.
    static const QHash<QString, const OwnReader*> table = {
        {QStringLiteral("png"), &r.APNG},  {QStringLiteral("apng"), &r.APNG},
        {QStringLiteral("avif"), &r.AVIF}, {QStringLiteral("avifs"), &r.AVIF},
        {QStringLiteral("jxl"), &r.JXL},   {QStringLiteral("fli"), &r.FLI},
        {QStringLiteral("flc"), &r.FLI},   {QStringLiteral("qoi"), &r.QOI},
        {QStringLiteral("gif"), &r.GIF},   {QStringLiteral("ico"), &r.ICO},
        {QStringLiteral("cur"), &r.CUR},   {QStringLiteral("icns"), &r.ICNS},
        {QStringLiteral("blp"), &r.BLP},   {QStringLiteral("ftc"), &r.FTEX},
        {QStringLiteral("ftu"), &r.FTEX},  {QStringLiteral("gbr"), &r.GBR},
        {QStringLiteral("iim"), &r.IIM},   {QStringLiteral("im"), &r.IM},
        {QStringLiteral("mic"), &r.MIC},   {QStringLiteral("msp"), &r.MSP},
        {QStringLiteral("emf"), &r.EMF},   {QStringLiteral("pcd"), &r.PCD},
        {QStringLiteral("pxr"), &r.PXR},   {QStringLiteral("spi"), &r.SPIDER},
        {QStringLiteral("xv"), &r.XV},
    };
    return table;
}

// Readers whose signature is unmistakable, tried for a file under any extension before the
// libraries (which would show an animation as a still, or not read the file at all).
const std::vector<const OwnReader*>& by_signature() {
    const OwnReaders& r = own_readers();
    // Order matters here: the first reader that accepts the head wins.
    static const std::vector<const OwnReader*> list = {&r.APNG, &r.AVIF, &r.JXL,  &r.GIF,  &r.QOI,
                                                       &r.XV,   &r.BLP,  &r.ICNS, &r.FTEX, &r.MSP,
                                                       &r.EMF,  &r.PCD,  &r.PXR};
    return list;
}

// Readers whose header can only be judged as plausible: tried when no library claims the file.
const std::vector<const OwnReader*>& by_guess() {
    const OwnReaders& r = own_readers();
    static const std::vector<const OwnReader*> list = {&r.SPIDER, &r.FLI, &r.GBR, &r.IM,
                                                       &r.MIC,    &r.IIM, &r.ICO};
    return list;
}

std::optional<OwnImage> run_reader(const OwnReader& reader, QFile& file, QByteArray bytes,
                                   bool first_frame) {
    if (file.size() > MAX_FILE_BYTES) throw LoadError(QStringLiteral("arquivo grande demais"));
    // The head was read from the start of the file, so readAll continues after it and the append
    // yields the whole file. A 100 KiB file gets its remaining 36 KiB here.
    if (file.size() > bytes.size()) bytes.append(file.readAll());

    FrameSet set = reader.decode(bytes, first_frame);
    // Drops this copy of the file before the conversion, so it is not held alongside the libvips
    // image.
    bytes = QByteArray();
    OwnImage own;
    own.format_id = reader.format_id;
    // An animation with a single frame is reported as a still.
    own.animated = set.animated && set.frames.size() > 1;
    own.bilevel = set.bilevel;
    own.palette = set.palette;
    try {
        own.image = frame_set_to_vips(std::move(set));
    } catch (const vips::VError& error) {
        throw LoadError(codec_error_text(error));
    }
    return own;
}

}  // namespace

std::optional<OwnImage> read_own_format(const QString& path, const QString& ext, bool first_frame) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;  // the library reports the error
    const QByteArray head = file.read(HEAD_BYTES);
    const auto it = readers().constFind(ext);
    // When the extension's reader declines, the file still goes through the signature list. A
    // still PNG is refused by APNG both times, and an empty result leaves it to libvips.
    if (it != readers().constEnd() && (*it)->accepts(head))
        return run_reader(**it, file, head, first_frame);
    for (const OwnReader* reader : by_signature())
        if (reader->accepts(head)) return run_reader(*reader, file, head, first_frame);
    return std::nullopt;
}

std::optional<OwnImage> guess_own_format(const QString& path, bool first_frame) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(HEAD_BYTES);
    // Only the guess readers are consulted here, and the file's extension plays no part.
    for (const OwnReader* reader : by_guess())
        if (reader->accepts(head)) return run_reader(*reader, file, head, first_frame);
    return std::nullopt;
}

}  // namespace orvane::decoders
