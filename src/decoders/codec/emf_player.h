#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

// The canvas of a metafile: its longer side in pixels is at least the first and at most the second.
inline constexpr int EMF_MIN_SIDE = 1024;
inline constexpr int EMF_MAX_SIDE = 4096;

// The record types of an Enhanced Metafile that the player draws or keeps state from.
namespace emr {
enum : std::uint32_t {
    HEADER = 1,
    POLYBEZIER = 2,
    POLYGON = 3,
    POLYLINE = 4,
    POLYBEZIERTO = 5,
    POLYLINETO = 6,
    POLYPOLYLINE = 7,
    POLYPOLYGON = 8,
    SETWINDOWEXTEX = 9,
    SETWINDOWORGEX = 10,
    SETVIEWPORTEXTEX = 11,
    SETVIEWPORTORGEX = 12,
    EOF_RECORD = 14,
    SETMAPMODE = 17,
    SETBKMODE = 18,
    SETPOLYFILLMODE = 19,
    SETTEXTALIGN = 22,
    SETTEXTCOLOR = 24,
    MOVETOEX = 27,
    INTERSECTCLIPRECT = 30,
    SAVEDC = 33,
    RESTOREDC = 34,
    SETWORLDTRANSFORM = 35,
    MODIFYWORLDTRANSFORM = 36,
    SELECTOBJECT = 37,
    CREATEPEN = 38,
    CREATEBRUSHINDIRECT = 39,
    DELETEOBJECT = 40,
    ELLIPSE = 42,
    RECTANGLE = 43,
    ROUNDRECT = 44,
    LINETO = 54,
    BEGINPATH = 59,
    ENDPATH = 60,
    CLOSEFIGURE = 61,
    FILLPATH = 62,
    STROKEANDFILLPATH = 63,
    STROKEPATH = 64,
    EXTSELECTCLIPRGN = 75,
    STRETCHDIBITS = 81,
    EXTCREATEFONTINDIRECTW = 82,
    EXTTEXTOUTW = 84,
    POLYBEZIER16 = 85,
    POLYGON16 = 86,
    POLYLINE16 = 87,
    POLYBEZIERTO16 = 88,
    POLYLINETO16 = 89,
    POLYPOLYLINE16 = 90,
    POLYPOLYGON16 = 91,
    EXTCREATEPEN = 95,
};
}  // namespace emr

using EmfObject = std::variant<QPen, QBrush, QFont>;

// What SAVEDC keeps.
struct EmfDrawState {
    QTransform world;
    int map_mode = 1;  // MM_TEXT
    QPointF window_org, viewport_org;
    QSizeF window_ext{1, 1}, viewport_ext{1, 1};
    QPen pen{Qt::black, 0};
    double pen_width = 0;  // in logical units; 0 draws one pixel wide
    QBrush brush{Qt::white};
    QFont font;
    double font_height = 12;  // logical units, positive: the em height
    QColor text_colour{Qt::black};
    std::uint32_t text_align = 0;
    Qt::FillRule fill_rule = Qt::OddEvenFill;
    QPointF position;            // the current position, logical
    std::optional<QRectF> clip;  // in image pixels
};

// Plays the records of an Enhanced Metafile onto a painter, keeping the drawing state they set:
// transforms, objects, the current position, the path being built and the clip. Geometry is
// mapped to image pixels here, so the painter keeps an identity transform.
class EmfPlayer {
  public:
    EmfPlayer(QPainter& painter, const QTransform& device_to_image, double device_px_per_mm)
        : painter_(painter), device_to_image_(device_to_image), px_per_mm_(device_px_per_mm) {}

    // Makes room for the object table the header announces.
    void set_object_count(std::uint32_t count);
    // Plays one record; `in` holds the whole record and stands after its type and size. Throws
    // LoadError when the record is shorter than its contents.
    void play(std::uint32_t type, ByteReader& in);

  private:
    QTransform page() const;
    QTransform full() const { return s_.world * page() * device_to_image_; }
    double scale() const { return std::sqrt(std::abs(full().determinant())); }
    QPointF point32(ByteReader& in) {
        const double x = std::int32_t(in.u32le());
        return {x, double(std::int32_t(in.u32le()))};
    }
    QPointF point16(ByteReader& in) {
        const double x = std::int16_t(in.u16le());
        return {x, double(std::int16_t(in.u16le()))};
    }
    std::vector<QPointF> points(ByteReader& in, std::uint32_t count, bool small);
    QPen mapped_pen() const;
    void apply_clip();
    void fill_and_stroke(const QPainterPath& logical, bool fill, bool stroke);
    void poly(std::uint32_t type, ByteReader& in, bool small);
    void poly_poly(std::uint32_t type, ByteReader& in, bool small);
    void text(ByteReader& in);
    void bitmap(ByteReader& in);
    void store(std::uint32_t index, EmfObject object) {
        if (index < objects_.size()) objects_[index] = std::move(object);
    }
    void select(std::uint32_t index);

    QPainter& painter_;
    QTransform device_to_image_;
    double px_per_mm_;
    EmfDrawState s_;
    std::vector<EmfDrawState> saved_;
    std::vector<std::optional<EmfObject>> objects_;
    bool in_path_ = false;
    QPainterPath path_;  // logical coordinates
};

}  // namespace orvane::decoders
