/*
 * Asks the RAW helper program for a preview or a developed image and turns its tagged reply into
 * the viewer's types. ask runs one request and handles the parts any reply may carry: NOTE lines
 * go to the log and FAIL becomes a LoadError. sensor_of reads the SIZE part and image_of turns an
 * "ARR " part into a vips image. read_raw_preview and develop_raw then pick the parts their kind
 * of reply should hold.
 */
#include "decoders/engines/raw_request.h"

#include <QFile>

#include "base/log.h"
#include "decoders/codec/codec_image.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_process.h"
#include "decoders/helpers/helper_reply.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

HelperReply ask(const char* work, const QString& path) {
    HelperRequest request;
    request.program = helper_program_path(RAW_HELPER_NAME, RAW_HELPER_BUILD_PATH);
    request.arguments = {QString::fromLatin1(work), path};
    request.label = QStringLiteral("LibRaw");
    const HelperReply reply = HelperReply::unpack(run_helper(request));
    // LibRaw's remarks on damaged sensor data go to the log (the file is still shown).
    if (const auto note = reply.part("NOTE")) {
        static const app::Logger logger(QStringLiteral("orvanephotos.decoders"));
        for (const QByteArray& line : note->split('\n')) logger.info(QString::fromUtf8(line));
    }
    // FAIL is checked only after the notes are logged, so remarks made before a failed develop
    // still reach the log.
    if (const auto failure = reply.part("FAIL")) throw LoadError(QString::fromUtf8(*failure));
    return reply;
}

RawSensor sensor_of(const HelperReply& reply) {
    // A missing SIZE part splits into a single empty field and so fails the count check below.
    const QList<QByteArray> fields = reply.part("SIZE").value_or(QByteArray()).split(' ');
    if (fields.size() != 3) throw LoadError(QStringLiteral("LibRaw: resposta inválida"));
    // "6000 4000 6" gives width 6000, height 4000 and flip 6; a field that is not a number reads
    // as 0.
    return {fields[0].toInt(), fields[1].toInt(), fields[2].toInt()};
}

vips::VImage image_of(const QByteArray& packed) {
    const SampleArray array = unpack_array(packed);
    const auto& shape = array.shape();
    // The shape is height, width and an optional band count, so [4000, 6000, 3] is a 6000 x 4000
    // sRGB image and a two-dimensional shape is grey.
    const int bands = shape.size() == 3 ? int(shape[2]) : 1;
    if (array.type() != SampleType::UInt8 || (bands != 1 && bands != 3))
        throw LoadError(QStringLiteral("LibRaw: amostras inesperadas"));
    return vips_image_from_pixels(array.bytes(), array.byte_size(), int(shape[1]), int(shape[0]),
                                  bands, VIPS_FORMAT_UCHAR,
                                  bands == 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W);
}

}  // namespace

RawPreview read_raw_preview(const QString& path) {
    const HelperReply reply = ask("preview", path);
    RawPreview preview;
    preview.sensor = sensor_of(reply);
    if (auto jpeg = reply.part("JPEG"))
        preview.jpeg = std::move(*jpeg);
    else if (const auto bitmap = reply.part("ARR "))
        preview.bitmap = image_of(*bitmap);
    else
        preview.error = QString::fromUtf8(reply.part("PERR").value_or("sem prévia"));
    return preview;
}

RawDeveloped develop_raw(const QString& path) {
    const HelperReply reply = ask("develop", path);
    const auto samples = reply.part("ARR ");
    if (!samples) throw LoadError(QStringLiteral("LibRaw: resposta inválida"));
    return {sensor_of(reply), image_of(*samples)};
}

vips::VImage turn_by_flip(const vips::VImage& image, int flip) {
    switch (flip) {
        case 3:
            return image.rot(VIPS_ANGLE_D180);
        case 5:
            return image.rot(VIPS_ANGLE_D270);
        case 6:
            return image.rot(VIPS_ANGLE_D90);
        default:
            return image;
    }
}

}  // namespace orvane::decoders
