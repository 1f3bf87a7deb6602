/*
 * Plays EMF drawing records onto a QPainter. play() dispatches each record by type and reads its
 * fields from a ByteReader. Object records fill the objects_ table, and SELECTOBJECT copies an
 * entry into the current state s_, which later drawing records use. Coordinates stay logical until
 * a shape is drawn, when full() maps them; page() turns the window, viewport and map-mode records
 * into a transform. Between BEGINPATH and ENDPATH, shapes gather in path_ instead of being drawn,
 * until a path-painting record paints them; SAVEDC and RESTOREDC push and pop whole copies of s_.
 */
#include "decoders/codec/emf_player.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

namespace orvane::decoders {

using namespace emr;

namespace {

// Caps the object table so a header's count cannot make resize allocate without bound; select and
// DELETEOBJECT ignore indices past the table.
constexpr std::size_t MAX_OBJECTS = 1 << 16;
constexpr int MAX_SAVED_STATES = 1024;

// A COLORREF holds red in the low byte, then green, then blue; the top byte is ignored.
QColor colour_of(std::uint32_t ref) {
    return QColor(int(ref & 0xff), int((ref >> 8) & 0xff), int((ref >> 16) & 0xff));
}

// The stock objects a metafile may select by index with the high bit set.
std::optional<EmfObject> stock_object(std::uint32_t index) {
    // Only the low 31 bits pick the object: 0 to 4 are solid brushes from white to black, 5 is the
    // null brush, 6 to 8 are pens and 10 to 17 a default font; any other index selects nothing.
    switch (index & 0x7fffffff) {
        case 0:
            return QBrush(Qt::white);
        case 1:
            return QBrush(QColor(192, 192, 192));
        case 2:
            return QBrush(QColor(128, 128, 128));
        case 3:
            return QBrush(QColor(64, 64, 64));
        case 4:
            return QBrush(Qt::black);
        case 5:
            return QBrush(Qt::NoBrush);
        case 6:
            return QPen(Qt::white, 0);
        case 7:
            return QPen(Qt::black, 0);
        case 8:
            return QPen(Qt::NoPen);
        default:
            if ((index & 0x7fffffff) >= 10 && (index & 0x7fffffff) <= 17) return QFont();
            return std::nullopt;
    }
}

QPen pen_of(std::uint32_t style, double width, QColor colour) {
    // The low four bits pick the dash pattern: 5 means no pen, and values above 5 keep the solid
    // default. Bits 8-11 pick the cap and bits 12-15 the join, both round unless set otherwise.
    if ((style & 0xf) == 5) return QPen(Qt::NoPen);
    QPen pen(colour, width);
    static const Qt::PenStyle dashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    if ((style & 0xf) < 5) pen.setStyle(dashes[style & 0xf]);
    const std::uint32_t cap = style & 0xf00, join = style & 0xf000;
    pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(join == 0x1000   ? Qt::BevelJoin
                     : join == 0x2000 ? Qt::MiterJoin
                                      : Qt::RoundJoin);
    return pen;
}

}  // namespace

void EmfPlayer::set_object_count(std::uint32_t count) {
    objects_.resize(std::min<std::size_t>(count, MAX_OBJECTS));
}

QTransform EmfPlayer::page() const {
    // Example: a window extent of 1000 x 1000 and a viewport of 500 x 250 give sx 0.5 and sy 0.25;
    // isotropic mode uses the smaller magnitude, 0.25, for both and keeps each sign. A zero window
    // extent gives the identity.
    switch (s_.map_mode) {
        case 7:    // MM_ISOTROPIC
        case 8: {  // MM_ANISOTROPIC
            if (s_.window_ext.width() == 0 || s_.window_ext.height() == 0) return {};
            double sx = s_.viewport_ext.width() / s_.window_ext.width();
            double sy = s_.viewport_ext.height() / s_.window_ext.height();
            if (s_.map_mode == 7) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            return QTransform(sx, 0, 0, sy, s_.viewport_org.x() - s_.window_org.x() * sx,
                              s_.viewport_org.y() - s_.window_org.y() * sy);
        }
        case 2:    // MM_LOMETRIC, 0.1 mm
        case 3:    // MM_HIMETRIC, 0.01 mm
        case 4:    // MM_LOENGLISH, 0.01 in
        case 5:    // MM_HIENGLISH, 0.001 in
        case 6: {  // MM_TWIPS, 1/1440 in
            const double mm = s_.map_mode == 2   ? 0.1
                              : s_.map_mode == 3 ? 0.01
                              : s_.map_mode == 4 ? 0.254
                              : s_.map_mode == 5 ? 0.0254
                                                 : 25.4 / 1440;
            // Millimetres per unit times px_per_mm_ gives the pixel scale k. y is negated because
            // these modes count upward, so (x, y) lands at viewport_org + ((x - wx) k, -(y - wy)
            // k).
            const double k = mm * px_per_mm_;
            return QTransform(k, 0, 0, -k, s_.viewport_org.x() - s_.window_org.x() * k,
                              s_.viewport_org.y() + s_.window_org.y() * k);
        }
        // One logical unit per pixel; only the two origins shift the picture.
        default:  // MM_TEXT
            return QTransform::fromTranslate(s_.viewport_org.x() - s_.window_org.x(),
                                             s_.viewport_org.y() - s_.window_org.y());
    }
}

std::vector<QPointF> EmfPlayer::points(ByteReader& in, std::uint32_t count, bool small) {
    // The count is checked against the bytes left (4 per 16-bit point, 8 per 32-bit point) before
    // reserve sizes the vector from it.
    if (count > in.remaining() / (small ? 4 : 8)) in.truncated();
    std::vector<QPointF> out;
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(small ? point16(in) : point32(in));
    return out;
}

QPen EmfPlayer::mapped_pen() const {
    QPen pen = s_.pen;
    if (pen.style() == Qt::NoPen) return pen;
    // The logical width is scaled at each draw, so a transform change after SELECTOBJECT still
    // applies. A zero-width cosmetic pen comes out one pixel wide, and huge widths stop at
    // EMF_MAX_SIDE.
    const double width = s_.pen_width * scale();
    pen.setWidthF(width < 1 ? 1 : std::min(width, double(EMF_MAX_SIDE)));
    return pen;
}

void EmfPlayer::apply_clip() {
    // The stored clip is already in device coordinates, so it is set without mapping.
    if (s_.clip)
        painter_.setClipRect(*s_.clip);
    else
        painter_.setClipping(false);
}

void EmfPlayer::fill_and_stroke(const QPainterPath& logical, bool fill, bool stroke) {
    // Paths stay in logical units and are mapped only here, so one path can be gathered over
    // several records and painted once.
    QPainterPath mapped = full().map(logical);
    mapped.setFillRule(s_.fill_rule);
    QPen pen = stroke ? mapped_pen() : QPen(Qt::NoPen);
    // Dashes along a shape far larger than the canvas would mean millions of segments.
    const QRectF extent = mapped.controlPointRect();
    if (pen.style() != Qt::NoPen && std::max(extent.width(), extent.height()) > 16.0 * EMF_MAX_SIDE)
        pen.setStyle(Qt::SolidLine);
    painter_.setPen(pen);
    // Callers pass fill false for polylines and single lines, which then draw with no brush.
    painter_.setBrush(fill ? s_.brush : QBrush(Qt::NoBrush));
    painter_.drawPath(mapped);
}

void EmfPlayer::poly(std::uint32_t type, ByteReader& in, bool small) {
    in.skip(16);  // bounds
    const std::vector<QPointF> pts = points(in, in.u32le(), small);
    if (pts.empty()) return;
    const bool to = type == POLYBEZIERTO || type == POLYLINETO || type == POLYBEZIERTO16 ||
                    type == POLYLINETO16;
    const bool bezier = type == POLYBEZIER || type == POLYBEZIERTO || type == POLYBEZIER16 ||
                        type == POLYBEZIERTO16;
    const bool polygon = type == POLYGON || type == POLYGON16;
    // The "to" records go on from the current position and move it; inside a path they extend
    // the figure being built, the others start a figure of their own.
    QPainterPath own;
    QPainterPath& shape = in_path_ ? path_ : own;
    // Example: a POLYBEZIER of 7 points moves to point 0 and draws curves through points 1-3 and
    // 4-6. With 6 points, points 4 and 5 make no full curve and are dropped. A "to" record starts
    // its first curve at the current position instead.
    std::size_t i = 0;
    if (to) {
        if (!in_path_) shape.moveTo(s_.position);
    } else {
        shape.moveTo(pts[0]);
        i = 1;
    }
    if (bezier) {
        for (; i + 2 < pts.size(); i += 3) shape.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    } else {
        for (; i < pts.size(); ++i) shape.lineTo(pts[i]);
    }
    if (polygon) shape.closeSubpath();
    if (to) s_.position = shape.currentPosition();
    // Outside a path, polygons are filled and stroked while lines and Béziers are only stroked;
    // inside a path nothing is drawn yet.
    if (!in_path_) fill_and_stroke(shape, polygon, true);
}

void EmfPlayer::poly_poly(std::uint32_t type, ByteReader& in, bool small) {
    in.skip(16);
    const std::uint32_t polys = in.u32le();
    const std::uint32_t total = in.u32le();
    // Checked before counts is allocated, at 4 bytes per count.
    if (polys > in.remaining() / 4) in.truncated();
    std::vector<std::uint32_t> counts(polys);
    // The sum is 64-bit so many large counts cannot wrap around and match total by chance; the
    // loop below indexes the total points by a running offset.
    std::uint64_t sum = 0;
    for (auto& c : counts) sum += (c = in.u32le());
    if (sum != total) in.fail("contagem de pontos inconsistente");
    const std::vector<QPointF> pts = points(in, total, small);
    const bool polygon = type == POLYPOLYGON || type == POLYPOLYGON16;
    QPainterPath shape;
    std::size_t at = 0;
    for (std::uint32_t c : counts) {
        // A zero count adds nothing and leaves the offset where it is.
        if (c == 0) continue;
        shape.moveTo(pts[at]);
        for (std::uint32_t k = 1; k < c; ++k) shape.lineTo(pts[at + k]);
        if (polygon) shape.closeSubpath();
        at += c;
    }
    if (in_path_) {
        path_.addPath(shape);
        return;
    }
    fill_and_stroke(shape, polygon, true);
}

void EmfPlayer::text(ByteReader& in) {
    // Text needs the font database, which only a GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // offset is counted from the start of the record that in.data() points to, and the text is
    // little-endian UTF-16, two bytes per character.
    const std::size_t record_size = in.size();
    in.skip(16 + 4 + 8);  // bounds, graphics mode, scales
    const QPointF reference = point32(in);
    const std::uint32_t chars = in.u32le();
    const std::uint32_t offset = in.u32le();
    if (chars == 0) return;
    // An offset below 8, past the record, or leaving fewer than 2 x chars bytes goes to fail()
    // before any character is read.
    if (offset < 8 || offset > record_size || chars > (record_size - offset) / 2)
        in.fail("texto fora do registro");
    const std::uint8_t* p = in.data() + offset;
    QString text(qsizetype(chars), Qt::Uninitialized);
    for (std::uint32_t i = 0; i < chars; ++i)
        text[qsizetype(i)] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));

    const QTransform m = full();
    // The font height is scaled like a pen width and clamped to 1 .. 4 x EMF_MAX_SIDE pixels.
    const double height = std::clamp(s_.font_height * scale(), 1.0, 4.0 * EMF_MAX_SIDE);
    QFont font = s_.font;
    font.setPixelSize(std::max(1, int(std::lround(height))));
    painter_.setFont(font);
    painter_.setPen(s_.text_colour);
    const QFontMetricsF metrics(font);
    QPointF at = m.map(reference);
    const double width = metrics.horizontalAdvance(text);
    // drawText puts its point at the left end of the baseline, so the alignment bits move it.
    // Centred text with an advance of 40 starts 20 to the left; TA_TOP adds the ascent, TA_BOTTOM
    // lifts by the descent, and the baseline setting (24) leaves the point alone.
    if ((s_.text_align & 6) == 6)
        at.rx() -= width / 2;  // TA_CENTER
    else if (s_.text_align & 2)
        at.rx() -= width;  // TA_RIGHT
    if ((s_.text_align & 24) == 0)
        at.ry() += metrics.ascent();  // TA_TOP
    else if ((s_.text_align & 24) == 8)
        at.ry() -= metrics.descent();  // TA_BOTTOM
    painter_.drawText(at, text);
}

void EmfPlayer::bitmap(ByteReader& in) {
    const std::size_t size = in.size();
    in.skip(16);
    const double x = std::int32_t(in.u32le()), y = std::int32_t(in.u32le());
    const int sx = std::int32_t(in.u32le()), sy = std::int32_t(in.u32le());
    const int sw = std::int32_t(in.u32le()), sh = std::int32_t(in.u32le());
    const std::uint32_t off_bmi = in.u32le(), cb_bmi = in.u32le();
    const std::uint32_t off_bits = in.u32le(), cb_bits = in.u32le();
    in.skip(8);  // usage, raster operation
    const double dw = std::int32_t(in.u32le()), dh = std::int32_t(in.u32le());
    // A record whose bitmap header or pixel data falls outside it is skipped without drawing.
    if (cb_bmi < 40 || off_bmi > size || cb_bmi > size - off_bmi || off_bits > size ||
        cb_bits > size - off_bits)
        return;
    // A device-independent bitmap becomes a BMP file for Qt's reader.
    QByteArray bmp("BM");
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.append(char((v >> (8 * i)) & 0xff));
    };
    // The 14-byte file header holds the total size, a reserved zero and the offset of the pixels;
    // a 40-byte header with 1200 pixel bytes gives 1254 and 54.
    put32(14 + cb_bmi + cb_bits);
    put32(0);
    put32(14 + cb_bmi);
    bmp.append(reinterpret_cast<const char*>(in.data() + off_bmi), qsizetype(cb_bmi));
    bmp.append(reinterpret_cast<const char*>(in.data() + off_bits), qsizetype(cb_bits));
    const QImage image = QImage::fromData(bmp, "BMP");
    if (image.isNull()) return;
    // The destination is in logical units and mapped like any shape; a target wider or taller than
    // 4 x EMF_MAX_SIDE is skipped.
    const QRectF target = full().mapRect(QRectF(x, y, dw, dh));
    if (target.width() > 4.0 * EMF_MAX_SIDE || target.height() > 4.0 * EMF_MAX_SIDE) return;
    // The source rectangle picks the part of the bitmap that is stretched into the target.
    painter_.drawImage(target, image, QRectF(sx, sy, sw, sh));
}

void EmfPlayer::select(std::uint32_t index) {
    std::optional<EmfObject> object;
    // High-bit indices name stock objects; others pick a table slot. A slot emptied by
    // DELETEOBJECT, or an index out of range, changes nothing.
    if (index & 0x80000000)
        object = stock_object(index);
    else if (index < objects_.size())
        object = objects_[index];
    if (!object) return;
    if (const QPen* pen = std::get_if<QPen>(&*object)) {
        s_.pen = *pen;
        // The width is kept apart as the logical width that mapped_pen() scales at each draw.
        s_.pen_width = pen->widthF();
    } else if (const QBrush* brush = std::get_if<QBrush>(&*object)) {
        s_.brush = *brush;
    } else if (const QFont* font = std::get_if<QFont>(&*object)) {
        s_.font = *font;
        // Fonts without a pixel size, such as the stock ones, fall back to 12.
        s_.font_height = font->pixelSize() > 0 ? font->pixelSize() : 12;
    }
}

void EmfPlayer::play(std::uint32_t type, ByteReader& in) {
    switch (type) {
        case POLYBEZIER:
        case POLYGON:
        case POLYLINE:
        case POLYBEZIERTO:
        case POLYLINETO:
            return poly(type, in, false);
        case POLYBEZIER16:
        case POLYGON16:
        case POLYLINE16:
        case POLYBEZIERTO16:
        case POLYLINETO16:
            return poly(type, in, true);
        case POLYPOLYLINE:
        case POLYPOLYGON:
            return poly_poly(type, in, false);
        case POLYPOLYLINE16:
        case POLYPOLYGON16:
            return poly_poly(type, in, true);
        case SETWINDOWEXTEX: {
            const QPointF e = point32(in);
            s_.window_ext = {e.x(), e.y()};
            return;
        }
        case SETWINDOWORGEX:
            s_.window_org = point32(in);
            return;
        case SETVIEWPORTEXTEX: {
            const QPointF e = point32(in);
            s_.viewport_ext = {e.x(), e.y()};
            return;
        }
        case SETVIEWPORTORGEX:
            s_.viewport_org = point32(in);
            return;
        case SETMAPMODE:
            s_.map_mode = int(in.u32le());
            return;
        case SETPOLYFILLMODE:
            s_.fill_rule = in.u32le() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            return;
        case SETTEXTALIGN:
            s_.text_align = in.u32le();
            return;
        case SETTEXTCOLOR:
            s_.text_colour = colour_of(in.u32le());
            return;
        case MOVETOEX:
            s_.position = point32(in);
            // Inside a path, a move starts a new figure at the point.
            if (in_path_) path_.moveTo(s_.position);
            return;
        case LINETO: {
            const QPointF to = point32(in);
            if (in_path_) {
                path_.lineTo(to);
            } else {
                // Outside a path, the segment is stroked at once from the current position.
                QPainterPath line(s_.position);
                line.lineTo(to);
                fill_and_stroke(line, false, true);
            }
            s_.position = to;
            return;
        }
        case INTERSECTCLIPRECT: {
            const QPointF a = point32(in), b = point32(in);
            // The rectangle is mapped when it arrives, so later transform changes do not move it;
            // each one narrows the clip further.
            const QRectF r = full().mapRect(QRectF(a, b).normalized());
            s_.clip = s_.clip ? s_.clip->intersected(r) : r;
            return apply_clip();
        }
        case EXTSELECTCLIPRGN:
            // Only a zero first field clears the clip; a record carrying a region leaves the clip
            // as it is.
            if (in.u32le() == 0) {  // no region: the clip is removed
                s_.clip.reset();
                apply_clip();
            }
            return;
        case SAVEDC:
            if (saved_.size() < MAX_SAVED_STATES) saved_.push_back(s_);
            return;
        case RESTOREDC: {
            const std::int32_t which = std::int32_t(in.u32le());
            // Only negative, relative indices are used: -n restores the n-th most recent save and
            // drops it and everything after it. With 3 saves and -2, the vector shrinks to 2, s_
            // takes the second save, and one save remains.
            if (which >= 0 || std::size_t(-std::int64_t(which)) > saved_.size()) return;
            saved_.resize(saved_.size() - std::size_t(-std::int64_t(which)) + 1);
            s_ = saved_.back();
            saved_.pop_back();
            return apply_clip();
        }
        case SETWORLDTRANSFORM:
        case MODIFYWORLDTRANSFORM: {
            float f[6];
            // Six 32-bit floats stored as bit patterns, in the M11, M12, M21, M22, Dx, Dy order
            // that QTransform takes.
            for (float& v : f) v = std::bit_cast<float>(in.u32le());
            const QTransform t(f[0], f[1], f[2], f[3], f[4], f[5]);
            const std::uint32_t mode = type == SETWORLDTRANSFORM ? 4 : in.u32le();
            if (!std::all_of(f, f + 6, [](float v) { return std::isfinite(v); })) return;
            // Mode 1 resets the world transform. Mode 2 puts t before the current transform,
            // because Qt's t * world maps by t first; mode 3 puts it after, and mode 4 replaces
            // it.
            if (mode == 1)
                s_.world = QTransform();
            else if (mode == 2)
                s_.world = t * s_.world;
            else if (mode == 3)
                s_.world = s_.world * t;
            else if (mode == 4)
                s_.world = t;
            return;
        }
        case SELECTOBJECT:
            return select(in.u32le());
        case DELETEOBJECT: {
            const std::uint32_t index = in.u32le();
            if (index < objects_.size()) objects_[index].reset();
            return;
        }
        case CREATEPEN: {
            const std::uint32_t index = in.u32le();
            const std::uint32_t style = in.u32le();
            // The width is read as signed and its magnitude used; the skipped 4 bytes are the
            // second half of the width pair.
            const double width = std::int32_t(in.u32le());
            in.skip(4);
            return store(index, pen_of(style, std::abs(width), colour_of(in.u32le())));
        }
        case EXTCREATEPEN: {
            const std::uint32_t index = in.u32le();
            in.skip(16);  // the pattern bitmap's place
            const std::uint32_t style = in.u32le();
            // A cosmetic pen is one pixel wide whatever its stored width.
            const double width = (style & 0x10000) ? in.u32le() : (in.skip(4), 0.0);
            const std::uint32_t brush_style = in.u32le();
            QPen pen = pen_of(style, width, colour_of(in.u32le()));
            // A null brush style hides the pen whatever its line style.
            if (brush_style == 1) pen = QPen(Qt::NoPen);  // BS_NULL
            return store(index, pen);
        }
        case CREATEBRUSHINDIRECT: {
            const std::uint32_t index = in.u32le();
            const std::uint32_t style = in.u32le();
            const QColor colour = colour_of(in.u32le());
            const std::uint32_t hatch = in.u32le();
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
            QBrush brush(colour);
            // Style 1 is no brush, and style 2 is a hatch when its index names one of the six
            // patterns; any other style, or a hatch out of range, stays a solid brush.
            if (style == 1)
                brush = QBrush(Qt::NoBrush);
            else if (style == 2 && hatch < 6)
                brush = QBrush(colour, hatches[hatch]);
            return store(index, brush);
        }
        case EXTCREATEFONTINDIRECTW: {
            const std::uint32_t index = in.u32le();
            const std::int32_t height = std::int32_t(in.u32le());
            in.skip(12);  // width, escapement, orientation
            const std::int32_t weight = std::int32_t(in.u32le());
            const bool italic = in.u8() != 0;
            const bool underline = in.u8() != 0;
            const bool strike = in.u8() != 0;
            in.skip(5);
            QString face;
            // The face name takes at most 32 UTF-16 units and stops at the first NUL.
            for (int i = 0; i < 32; ++i) {
                const char16_t c = in.u16le();
                if (c == 0) break;
                face += QChar(c);
            }
            QFont font(face);
            // The stored height; negative gives the em height, positive the cell height.
            const int h = int(std::clamp<std::int64_t>(std::abs(std::int64_t(height)), 1, 1 << 20));
            // Example: -16 gives a 16-pixel font and 20 gives 20 * 4 / 5 = 16; the magnitude is
            // first clamped to 1 .. 2^20.
            font.setPixelSize(height < 0 ? h : std::max(1, h * 4 / 5));
            font.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
            font.setItalic(italic);
            font.setUnderline(underline);
            font.setStrikeOut(strike);
            return store(index, font);
        }
        case ELLIPSE:
        case RECTANGLE:
        case ROUNDRECT: {
            const QPointF a = point32(in), b = point32(in);
            const QRectF box = QRectF(a, b).normalized();
            QPainterPath shape;
            if (type == ELLIPSE) {
                shape.addEllipse(box);
            } else if (type == ROUNDRECT) {
                const QPointF corner = point32(in);
                // The record gives the width and height of the corner ellipse, and half of each is
                // the radius.
                shape.addRoundedRect(box, corner.x() / 2, corner.y() / 2);
            } else {
                shape.addRect(box);
            }
            if (in_path_) {
                path_.addPath(shape);
                return;
            }
            return fill_and_stroke(shape, true, true);
        }
        case BEGINPATH:
            // The new path starts at the current position, so a leading "to" record continues from
            // it.
            in_path_ = true;
            path_ = QPainterPath();
            path_.moveTo(s_.position);
            return;
        case ENDPATH:
            // Ending a path only stops collecting; path_ stays for the record that paints it.
            in_path_ = false;
            return;
        case CLOSEFIGURE:
            if (in_path_) path_.closeSubpath();
            return;
        case FILLPATH:
        case STROKEPATH:
        case STROKEANDFILLPATH:
            // The path is painted with the current state and cleared, whether or not ENDPATH came
            // first.
            fill_and_stroke(path_, type != STROKEPATH, type != FILLPATH);
            path_ = QPainterPath();
            return;
        case EXTTEXTOUTW:
            return text(in);
        case STRETCHDIBITS:
            return bitmap(in);
        default:
            return;  // drawing state this reader does not use, comments, unknown records
    }
}

}  // namespace orvane::decoders
