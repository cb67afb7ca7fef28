/*
 * Draws a drawing's entities onto a QPainter through a Context built for each render call. The
 * Context holds the world-to-device mapping and the stack of blocks being drawn. render clips to
 * the target, optionally fills it white and calls drawAll, which culls entities by extent and
 * hands each to draw. draw resolves layer visibility, pen and colour, then recurses into inserted
 * blocks with a composed transform and the insert's style as parent. One counter of entity copies
 * is shared across the whole recursion and stops all drawing once it reaches maxPrimitives.
 */
#include "media/cad/CadRenderer.h"

#include "media/cad/CadBounds.h"
#include "media/cad/CadDimensionParts.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadGeometry.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora::media::cad {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Sample count for an arc of `sweep` radians and `radiusPx` device pixels.
int arcSteps(double sweep, double radiusPx)
{
    // Steps grow with the sweep and the square root of the on-screen radius, so big circles get
    // more points without growing linearly: a full circle (2π) of radius 100 px gives 6.283 × 10 ×
    // 1.5 ≈ 94.2, rounded up to 95; the clamp keeps 4 to 720.
    const double steps = std::abs(sweep) * std::sqrt(std::max(radiusPx, 1.0)) * 1.5;
    return std::clamp(int(std::ceil(steps)), 4, 720);
}

// What an insert hands its children for their inherited values: palette index, lineweight in
// hundredths of a millimetre and linetype name; top-level entities start from 7, -3 and no
// linetype.
struct Style
{
    int color = 7;
    int lineweight = -3;
    QString linetype;
};

// Lives for one render call and keeps references to the drawing, painter and options, so all three
// must outlive it.
class Context
{
public:
    Context(const CadDrawing &d, QPainter &p, const QRectF &world, const QRectF &target,
            const CadRenderOptions &o)
        : mDrawing(d), mPainter(p), mOptions(o)
    {
        // One scale for both axes, the smaller ratio, so the whole world rectangle fits: world 200
        // × 100 into an 800 × 800 target gives min(4, 8) = 4. The 1e-300 floor avoids dividing by
        // zero for a degenerate region; a non-finite or non-positive result falls back to 1.
        mScale = std::min(target.width() / std::max(world.width(), 1e-300),
                          target.height() / std::max(world.height(), 1e-300));
        if (!std::isfinite(mScale) || mScale <= 0)
            mScale = 1;
        mOx = world.center().x();
        mOy = world.center().y();
        mCx = target.center().x();
        mCy = target.center().y();
        mTarget = target;
    }

    // Entity copies counted so far. draw increments it before drawing, the loops read it to stop,
    // and render returns it.
    qint64 drawn = 0;

    void drawAll()
    {
        // The part of the world the target shows, widened by the thickest line we draw. An
        // entity whose extent lies wholly outside it is skipped before any drawing work: at a
        // close zoom that is most of a large drawing.
        const double margin = (2.2 * mOptions.pixelsPerMm + mOptions.minLineWidth + 2) / mScale;
        // The target's corners are mapped back through the inverse of dev, with y flipped, so
        // visible.top() is the smallest world y. The margin is in device pixels divided by the
        // scale: at 96 dpi and a 1 px minimum, (8.3 + 1 + 2) ≈ 11.3 px.
        const QRectF visible = QRectF(QPointF(mOx + (mTarget.left() - mCx) / mScale, mOy - (mTarget.bottom() - mCy) / mScale),
                                      QPointF(mOx + (mTarget.right() - mCx) / mScale, mOy - (mTarget.top() - mCy) / mScale))
                                   .adjusted(-margin, -margin, margin, margin);
        for (const CadEntity &e : mDrawing.entities()) {
            // Once the budget is spent, the remaining entities are not even tested.
            if (drawn >= mOptions.maxPrimitives)
                break;
            if (outside(e, visible))
                continue;
            // Top-level entities start with the identity transform, the default style and depth 0.
            draw(e, QTransform(), Style{7, -3, {}}, 0);
        }
    }

private:
    // True only when the entity's extent is quick to know and sure, and misses `visible`: points,
    // lines, polylines without bulges (their width added) and circles; arcs by their circle.
    // Every other kind is drawn and clipped.
    static bool outside(const CadEntity &e, const QRectF &visible)
    {
        double minX = 0, minY = 0, maxX = 0, maxY = 0, grow = 0;
        switch (e.kind) {
        case CadKind::Point:
        case CadKind::Line:
        case CadKind::Polyline: {
            if (e.points.isEmpty())
                return false;
            minX = maxX = e.points.first().x;
            minY = maxY = e.points.first().y;
            for (const CadVertex &v : e.points) {
                // A bulge makes a segment an arc that can bow past its vertices, so the vertex box
                // is not sure and the entity is drawn.
                if (v.bulge != 0)
                    return false;
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
            // Half the width is added on each side for polylines only; points and lines rely on
            // the margin alone.
            grow = e.kind == CadKind::Polyline ? std::abs(e.width) / 2 : 0;
            break;
        }
        case CadKind::Arc:
        case CadKind::Circle: {
            if (e.points.isEmpty())
                return false;
            // The full circle's box contains any arc of it, so an arc is never culled while part
            // of it shows.
            const double r = std::abs(e.radius);
            minX = e.points.first().x - r;
            maxX = e.points.first().x + r;
            minY = e.points.first().y - r;
            maxY = e.points.first().y + r;
            break;
        }
        default:
            return false;
        }
        // Non-finite coordinates cannot be compared meaningfully, so such an entity is drawn
        // rather than skipped.
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)
            || !std::isfinite(grow))
            return false;
        return maxX + grow < visible.left() || minX - grow > visible.right() || maxY + grow < visible.top()
            || minY - grow > visible.bottom();
    }

    // Maps a point through the block transform, then subtracts the view centre, scales and flips
    // y: with mOx 500000, mCx 400 and scale 2, x 500010 lands at 420.
    QPointF dev(const QTransform &t, double x, double y) const
    {
        // Block transforms are small; the world point is taken relative to the view's middle
        // before scaling, all in double.
        double wx = x, wy = y;
        if (!t.isIdentity()) {
            const QPointF w = t.map(QPointF(x, y));
            wx = w.x();
            wy = w.y();
        }
        return QPointF(mCx + (wx - mOx) * mScale, mCy - (wy - mOy) * mScale);
    }

    double linearScale(const QTransform &t) const
    {
        // The square root of |det| is the block transform's mean length factor, so a block scaled
        // 2 by 3 gives √6 ≈ 2.45 times the view scale. Radii, text heights, widths and hatch
        // spacing use it.
        return std::sqrt(std::abs(t.determinant())) * mScale;
    }

    bool layerShown(const QString &name) const
    {
        // A layer the drawing does not know counts as shown.
        const CadLayer *l = mDrawing.layer(name);
        return !l || (!l->off && !l->frozen);
    }

    QColor colorOf(const CadEntity &e, const Style &parent) const
    {
        if (mOptions.allBlack)
            return Qt::black;
        int c = e.color;
        // 256 takes the layer's colour (7 if the layer is unknown), and 0 takes the enclosing
        // insert's; allBlack above wins over both.
        if (c == 256) {
            const CadLayer *l = mDrawing.layer(e.layer);
            c = l ? l->color : 7;
        } else if (c == 0) {
            c = parent.color;
        }
        return CadRenderer::paletteColor(c);
    }

    QPen penOf(const CadEntity &e, const Style &parent) const
    {
        int lw = e.lineweight;
        // -1 takes the layer's lineweight and -2 the enclosing insert's, the same pattern as the
        // colour.
        if (lw == -1) {
            const CadLayer *l = mDrawing.layer(e.layer);
            lw = l ? l->lineweight : -3;
        } else if (lw == -2) {
            lw = parent.lineweight;
        }
        // Lineweight 50 at 300 dpi (≈ 11.81 px/mm) gives 0.5 mm, about 5.9 px. Zero or negative
        // values fall to minLineWidth, which is also the floor for every width.
        double width = lw > 0 ? lw / 100.0 * mOptions.pixelsPerMm : 0;
        width = std::max(width, mOptions.minLineWidth);
        QPen pen(colorOf(e, parent), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        QString ltName = e.linetype;
        if (ltName.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0) {
            const CadLayer *l = mDrawing.layer(e.layer);
            ltName = l ? l->linetype : QString();
        } else if (ltName.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0) {
            ltName = parent.linetype;
        }
        if (const CadLinetype *lt = ltName.isEmpty() ? nullptr : mDrawing.linetype(ltName);
            lt && lt->dashes.size() >= 2) {
            QList<qreal> dashes;
            bool visible = true;
            for (double d : lt->dashes) {
                // Qt measures a dash pattern in pen widths, so world lengths are scaled to pixels
                // and divided by the width, never below 1; the sign of a dash is dropped.
                const double px = std::max(std::abs(d) * mScale / width, 1.0);
                dashes.append(px);
                visible = visible && std::abs(d) * mScale < 1e6;
            }
            // Qt needs dash and gap pairs, so an odd count repeats its last entry.
            if (dashes.size() % 2)
                dashes.append(dashes.last());
            // The pattern is used only when every dash stays under 1e6 px and the first is at
            // least 2 px; a first dash of 0.5 at scale 2 gives 1 px and stays solid.
            if (visible && lt->dashes.first() * mScale >= 2)
                pen.setDashPattern(dashes);
        }
        return pen;
    }

    // Appends device points to `out`. A closed polyline gets one extra segment whose end wraps to
    // the first vertex through the modulo.
    void polyline(const QVector<CadVertex> &points, bool closed, const QTransform &t, QPolygonF &out) const
    {
        const qsizetype n = points.size();
        const qsizetype segments = closed ? n : n - 1;
        if (n > 0)
            out.append(dev(t, points[0].x, points[0].y));
        for (qsizetype i = 0; i < segments; ++i) {
            const CadVertex &a = points[i];
            const CadVertex &b = points[(i + 1) % n];
            if (a.bulge != 0) {
                const CadArcShape arc = CadGeometry::arcOfBulge(a, b);
                double s = arc.startDegrees * kDeg, e = arc.endDegrees * kDeg;
                // The sweep is made positive by adding a full turn. A positive bulge is sampled
                // from the start angle forward, a negative one from the end angle back.
                if (e <= s)
                    e += 2 * std::numbers::pi;
                const int steps = arcSteps(e - s, arc.radius * linearScale(t));
                // Only interior samples are added, since the segment's end vertex is appended
                // after the loop and the start is already in `out`.
                for (int k = 1; k < steps; ++k) {
                    const double u = a.bulge > 0 ? s + (e - s) * k / steps : e - (e - s) * k / steps;
                    out.append(dev(t, arc.cx + arc.radius * std::cos(u), arc.cy + arc.radius * std::sin(u)));
                }
            }
            out.append(dev(t, b.x, b.y));
        }
    }

    void arc(double cx, double cy, double r, double a1, double a2, const QTransform &t, QPolygonF &out) const
    {
        // Appends steps + 1 points, both ends included. An end at or before the start wraps a full
        // turn, so 350° to 10° sweeps 20°, and equal angles draw a whole circle.
        if (a2 <= a1)
            a2 += 2 * std::numbers::pi;
        const int steps = arcSteps(a2 - a1, r * linearScale(t));
        for (int k = 0; k <= steps; ++k) {
            const double u = a1 + (a2 - a1) * k / steps;
            out.append(dev(t, cx + r * std::cos(u), cy + r * std::sin(u)));
        }
    }

    void text(const CadEntity &e, const QTransform &t, const QColor &color)
    {
        const double heightPx = e.height * linearScale(t);
        // Text smaller than half a pixel or taller than 20,000 px, or empty text, is skipped.
        if (heightPx < 0.5 || heightPx > 20000 || e.text.isEmpty())
            return;
        QFont font(CadRenderer::cjkFamily());
        font.setPixelSize(100);
        const QFontMetricsF fm(font);
        // The font is laid out at 100 px and the painter is scaled by k: a height of 20 px against
        // a cap height of 70 gives k ≈ 0.286.
        const double k = heightPx / fm.capHeight();  // the text height is the capital height
        mPainter.save();
        mPainter.setPen(color);
        mPainter.setFont(font);
        // A TEXT with a horizontal alignment and a second point is anchored at that second point;
        // everything else uses the first point, or a default vertex if there is none.
        const CadVertex at = e.kind == CadKind::Text && e.hAlign != 0 && e.points.size() > 1 ? e.points[1]
                                                                                          : e.points.value(0);
        const QPointF p = dev(t, at.x, at.y);
        // The angle comes from a point one unit along the rotation passed through dev, so block
        // rotation, mirroring and the y flip all turn the text.
        const QPointF dirEnd = dev(t, at.x + std::cos(e.rotation * kDeg), at.y + std::sin(e.rotation * kDeg));
        const double angle = std::atan2(dirEnd.y() - p.y(), dirEnd.x() - p.x()) / kDeg;
        mPainter.translate(p);
        mPainter.rotate(angle);
        mPainter.scale(k * (e.kind == CadKind::Text ? e.widthFactor : 1), k);
        const QStringList lines = e.text.split(QLatin1Char('\n'));
        double y = 0;
        if (e.kind == CadKind::MText) {
            y = fm.capHeight();  // top attachment: the first line hangs below the point
            // Flags 1 to 9 choose the attachment, anything else 1. Rows of three move y up by
            // none, half or all of the block height, and attach % 3 picks left, centre or right.
            // With 3 lines at attachment 5, the total is cap × 13/3 and the first baseline sits at
            // cap − total/2.
            const int attach = e.flags >= 1 && e.flags <= 9 ? e.flags : 1;
            const double total = fm.capHeight() + (lines.size() - 1) * fm.capHeight() * 5 / 3;
            if (attach >= 4 && attach <= 6)
                y -= total / 2;
            else if (attach >= 7)
                y -= total;
            for (const QString &line : lines) {
                const double w = fm.horizontalAdvance(line);
                const double x = attach % 3 == 2 ? -w / 2 : attach % 3 == 0 ? -w : 0;
                mPainter.drawText(QPointF(x, y), line);
                y += fm.capHeight() * 5 / 3;
            }
        } else {
            const double w = fm.horizontalAdvance(e.text);
            double x = 0;
            // hAlign 1 or 4 centres on the point and 2 ends there. vAlign 2 or hAlign 4 lowers the
            // baseline by half a cap height, 3 by a full cap height, and 1 raises it by the
            // descent; otherwise the baseline passes through the point.
            if (e.hAlign == 1 || e.hAlign == 4)
                x = -w / 2;
            else if (e.hAlign == 2)
                x = -w;
            if (e.vAlign == 2 || e.hAlign == 4)
                y = fm.capHeight() / 2;
            else if (e.vAlign == 3)
                y = fm.capHeight();
            else if (e.vAlign == 1)
                y = -fm.descent();
            mPainter.drawText(QPointF(x, y), e.text);
        }
        mPainter.restore();
    }

    QPainterPath hatchPath(const CadEntity &e, const QTransform &t) const
    {
        QPainterPath path;
        // Each loop becomes one closed subpath, and the odd-even rule makes a loop inside another
        // cut a hole.
        path.setFillRule(Qt::OddEvenFill);
        for (const CadHatchLoop &loop : e.loops) {
            QPolygonF poly;
            for (const CadHatchEdge &edge : loop.edges) {
                // Edge type 2 is sampled as a circular arc; any other type is taken as a straight
                // segment from (x1, y1) to (x2, y2).
                if (edge.type == 2) {
                    double a1 = edge.angle1 * kDeg, a2 = edge.angle2 * kDeg;
                    if (!edge.ccw) {
                        // A clockwise edge has its angles negated and is sampled from −angle2 to
                        // −angle1. The reversal then makes the points run from −angle1 towards
                        // −angle2.
                        a1 = -edge.angle1 * kDeg;
                        a2 = -edge.angle2 * kDeg;
                        QPolygonF part;
                        arc(edge.cx, edge.cy, edge.radius, a2, a1, t, part);
                        std::reverse(part.begin(), part.end());
                        poly += part;
                    } else {
                        arc(edge.cx, edge.cy, edge.radius, a1, a2, t, poly);
                    }
                } else {
                    poly.append(dev(t, edge.x1, edge.y1));
                    poly.append(dev(t, edge.x2, edge.y2));
                }
            }
            if (!poly.isEmpty())
                path.addPolygon(poly);
            path.closeSubpath();
        }
        return path;
    }

    void hatch(const CadEntity &e, const QTransform &t, const QColor &color)
    {
        const QPainterPath path = hatchPath(e, t);
        if (path.isEmpty())
            return;
        // The flag or the pattern name SOLID both give a plain fill.
        const bool solid = e.solidFill || e.name.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
        if (solid) {
            mPainter.fillPath(path, color);
            return;
        }
        // Line families: the common patterns as one or two families of parallel lines.
        const QString name = e.name.toUpper();
        QList<double> angles{45};
        if (name == QLatin1String("NET") || name == QLatin1String("ANSI37") || name == QLatin1String("BRICK"))
            angles = {0, 90};
        else if (name == QLatin1String("LINE"))
            angles = {0};
        else if (name == QLatin1String("ANSI37") || name == QLatin1String("CROSS"))
            angles = {45, 135};
        // Spacing is 3.175 world units per unit of pattern scale, times the linear scale: scale 1
        // in a block scaled 2 gives 6.35 px.
        const double spacingPx = 3.175 * std::max(std::abs(e.patternScale), 1e-9) * linearScale(t);
        // The box is cut to the target plus 2 px, so line counts depend only on the part that can
        // show.
        const QRectF box = path.boundingRect().intersected(mTarget.adjusted(-2, -2, 2, 2));
        if (box.isEmpty())
            return;
        const double diagonal = std::hypot(box.width(), box.height());
        const double lines = diagonal / std::max(spacingPx, 1e-9) * angles.size();
        // A 500 px diagonal at 6.35 px spacing needs about 79 lines per family. Beyond
        // maxHatchLines, or with spacing under 1.5 px, the area is filled light instead: grey 200
        // when allBlack.
        if (!std::isfinite(lines) || lines > mOptions.maxHatchLines || spacingPx < 1.5) {
            mPainter.fillPath(path, mOptions.allBlack ? QColor(200, 200, 200) : color.lighter(170));
            return;
        }
        mPainter.save();
        mPainter.setClipPath(path, Qt::IntersectClip);
        const QPointF c = box.center();
        for (double base : angles) {
            // Negated because device y runs down. Each family draws 2n + 1 lines of length 2 ×
            // diagonal around the box centre, enough to cover the box at any angle, and the clip
            // path keeps them inside.
            const double a = -(base + e.patternAngle) * kDeg;
            const QPointF dir(std::cos(a), std::sin(a));
            const QPointF normal(-dir.y(), dir.x());
            const int n = int(diagonal / spacingPx / 2) + 1;
            for (int i = -n; i <= n; ++i) {
                const QPointF m = c + normal * (i * spacingPx);
                mPainter.drawLine(m - dir * diagonal, m + dir * diagonal);
            }
        }
        mPainter.restore();
    }

    void image(const CadEntity &e, const QTransform &t, const QPen &pen)
    {
        if (e.points.size() < 3)
            return;
        // pu and pv are the corners reached along the u and v vectors scaled by width and height;
        // points[0] is the insertion corner.
        const CadVertex p = e.points[0], u = e.points[1], v = e.points[2];
        const double w = e.width, h = e.height;
        const QPointF p0 = dev(t, p.x, p.y), pu = dev(t, p.x + u.x * w, p.y + u.y * w),
                      pv = dev(t, p.x + v.x * h, p.y + v.y * h);
        const QImage img = mOptions.loadImage ? mOptions.loadImage(e.name) : QImage();
        if (!img.isNull()) {
            // Image rows run top down; the insertion point is the picture's lower left corner.
            const QTransform m(
                (pu.x() - p0.x()) / img.width(), (pu.y() - p0.y()) / img.width(),
                -(pv.x() - p0.x()) / img.height(), -(pv.y() - p0.y()) / img.height(),
                pv.x(), pv.y());
            mPainter.save();
            mPainter.setTransform(m, true);
            mPainter.drawImage(QPointF(0, 0), img);
            mPainter.restore();
            return;
        }
        // Without pixels, the four corners are outlined and the name is wrapped inside their
        // bounding box.
        const QPointF puv = pu + (pv - p0);
        mPainter.setPen(pen);
        mPainter.drawPolygon(QPolygonF{p0, pu, puv, pv});
        mPainter.drawText(QRectF(QPointF(std::min(p0.x(), puv.x()), std::min(pv.y(), p0.y())),
                                 QPointF(std::max(p0.x(), puv.x()), std::max(pv.y(), p0.y()))),
                          Qt::AlignCenter | Qt::TextWrapAnywhere, e.name);
    }

    void dimension(const CadEntity &e, const QTransform &t, const QPen &pen, const QColor &color)
    {
        mPainter.setPen(pen);
        // Text parts go through text and two-point parts become lines; parts of any other shape
        // are not drawn.
        for (const CadEntity &part : CadDimensionParts::of(e)) {
            if (part.kind == CadKind::Text)
                text(part, t, color);
            else if (part.points.size() == 2)
                mPainter.drawLine(dev(t, part.points[0].x, part.points[0].y),
                                  dev(t, part.points[1].x, part.points[1].y));
        }
    }

    void draw(const CadEntity &e, const QTransform &t, const Style &parent, int depth)
    {
        // A hidden layer or a spent budget returns before counting; every copy inside an insert
        // counts, as does the insert itself.
        if (!layerShown(e.layer) || drawn >= mOptions.maxPrimitives)
            return;
        ++drawn;
        const QPen pen = penOf(e, parent);
        const QColor color = pen.color();
        switch (e.kind) {
        case CadKind::Point: {
            mPainter.setPen(pen);
            const CadVertex v = e.points.value(0);
            mPainter.drawPoint(dev(t, v.x, v.y));
            break;
        }
        case CadKind::Line:
        case CadKind::Leader:
        case CadKind::Spline:
        case CadKind::Polyline: {
            QPolygonF poly;
            // Bit 1 of the flags closes a polyline; the other kinds drawn here stay open.
            const bool closed = e.kind == CadKind::Polyline && (e.flags & 1);
            polyline(e.points, closed, t, poly);
            QPen p = pen;
            // A positive polyline width becomes the pen width in device pixels, never thinner than
            // the lineweight pen.
            if (e.kind == CadKind::Polyline && e.width > 0)
                p.setWidthF(std::max(e.width * linearScale(t), pen.widthF()));
            mPainter.setPen(p);
            mPainter.drawPolyline(poly);
            break;
        }
        case CadKind::Arc:
        case CadKind::Circle: {
            QPolygonF poly;
            const CadVertex c = e.points.value(0);
            if (e.kind == CadKind::Circle)
                arc(c.x, c.y, e.radius, 0, 2 * std::numbers::pi, t, poly);
            else
                arc(c.x, c.y, e.radius, e.angle1 * kDeg, e.angle2 * kDeg, t, poly);
            mPainter.setPen(pen);
            mPainter.drawPolyline(poly);
            break;
        }
        case CadKind::Ellipse: {
            if (e.points.size() < 2)
                break;
            const CadVertex c = e.points[0], m = e.points[1];
            // The angles are used as radians directly, and the minor axis is m turned a quarter
            // turn counter-clockwise and scaled by e.radius.
            double a1 = e.angle1, a2 = e.angle2;
            if (a2 <= a1)
                a2 += 2 * std::numbers::pi;
            const int steps = arcSteps(a2 - a1, std::hypot(m.x, m.y) * linearScale(t));
            QPolygonF poly;
            for (int k = 0; k <= steps; ++k) {
                const double u = a1 + (a2 - a1) * k / steps;
                poly.append(dev(t, c.x + m.x * std::cos(u) - m.y * e.radius * std::sin(u),
                                c.y + m.y * std::cos(u) + m.x * e.radius * std::sin(u)));
            }
            mPainter.setPen(pen);
            mPainter.drawPolyline(poly);
            break;
        }
        case CadKind::Solid:
        case CadKind::Trace: {
            if (e.points.size() < 4)
                break;
            // Corner order of these is 1, 2, 4, 3.
            const QPolygonF poly{dev(t, e.points[0].x, e.points[0].y), dev(t, e.points[1].x, e.points[1].y),
                                 dev(t, e.points[3].x, e.points[3].y), dev(t, e.points[2].x, e.points[2].y)};
            mPainter.setPen(pen);
            mPainter.setBrush(color);
            mPainter.drawPolygon(poly);
            mPainter.setBrush(Qt::NoBrush);
            break;
        }
        case CadKind::Text:
        case CadKind::MText:
            text(e, t, color);
            break;
        case CadKind::Dimension:
            dimension(e, t, pen, color);
            break;
        case CadKind::Hatch:
            mPainter.setPen(Qt::NoPen);
            mPainter.setPen(pen);
            // Hatch lines are drawn with the entity's pen, and plain fills with its colour.
            hatch(e, t, color);
            break;
        case CadKind::Image:
            image(e, t, pen);
            break;
        case CadKind::Insert: {
            const CadBlock *b = mDrawing.block(e.name);
            // A block already being drawn further up inserts itself: drawn once only.
            if (!b || depth >= CadBounds::kMaxDepth || mOpenBlocks.contains(b))
                break;
            mOpenBlocks.append(b);
            // Children whose colour is 0 get the insert's resolved colour. A lineweight of -1 is
            // resolved against the insert's layer, while other values and the linetype name pass
            // as written.
            Style inner{colorIndex(e, parent), e.lineweight == -1 ? layerWeight(e) : e.lineweight,
                        e.linetype};
            // Each copy of a rows × columns array composes the block's own transform before the
            // parent's, since a * b in Qt applies a first; zero rows or columns draw nothing.
            for (int r = 0; r < e.rows; ++r)
                for (int c = 0; c < e.columns; ++c) {
                    const QTransform bt = CadBounds::insertTransform(e, b->baseX, b->baseY, c, r) * t;
                    for (const CadEntity &child : b->entities) {
                        if (drawn >= mOptions.maxPrimitives)
                            break;
                        draw(child, bt, inner, depth + 1);
                    }
                }
            // The block is popped after all copies, so later sibling inserts of the same block
            // still draw.
            mOpenBlocks.removeLast();
            break;
        }
        }
    }

    // Same resolution as colorOf without the allBlack override, giving an index for the children's
    // style.
    int colorIndex(const CadEntity &e, const Style &parent) const
    {
        if (e.color == 256) {
            const CadLayer *l = mDrawing.layer(e.layer);
            return l ? l->color : 7;
        }
        return e.color == 0 ? parent.color : e.color;
    }

    int layerWeight(const CadEntity &e) const
    {
        const CadLayer *l = mDrawing.layer(e.layer);
        return l ? l->lineweight : -3;
    }

    const CadDrawing &mDrawing;
    QPainter &mPainter;
    const CadRenderOptions &mOptions;
    double mScale = 1, mOx = 0, mOy = 0, mCx = 0, mCy = 0;
    QRectF mTarget;
    QVector<const CadBlock *> mOpenBlocks;
};

} // namespace

qint64 CadRenderer::render(QPainter &painter, const QRectF &world, const QRectF &target,
                           const CadRenderOptions &options) const
{
    // The caller's clip, hints and brush are restored afterwards; the clip intersects any clip the
    // caller already set.
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    if (options.fillBackground)
        painter.fillRect(target, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    Context context(mDrawing, painter, world, target, options);
    context.drawAll();
    painter.restore();
    return context.drawn;
}

QColor CadRenderer::paletteColor(int index)
{
    // Fixed colours for 1 to 6, 8 and 9; the rest are computed or fall to black.
    switch (index) {
    case 1: return QColor(255, 0, 0);
    case 2: return QColor(255, 255, 0);
    case 3: return QColor(0, 255, 0);
    case 4: return QColor(0, 255, 255);
    case 5: return QColor(0, 0, 255);
    case 6: return QColor(255, 0, 255);
    case 8: return QColor(128, 128, 128);
    case 9: return QColor(192, 192, 192);
    default: break;
    }
    if (index >= 10 && index <= 249) {
        // Hue in steps of 15 degrees; the last digit picks brightness and saturation.
        const int hue = ((index / 10) - 1) * 15;
        const int shade = index % 10;
        const int value = 255 - (shade / 2) * 38;
        const int saturation = shade % 2 ? 127 : 255;
        return QColor::fromHsv(hue % 360, saturation, std::clamp(value, 0, 255));
    }
    if (index >= 250 && index <= 255) {
        // Grey ramp: 250 gives 51 and 252 gives 133.
        const int g = 51 + (index - 250) * 41;
        return QColor(g, g, g);
    }
    return Qt::black;  // 7 and anything unknown: black on white
}

QString CadRenderer::cjkFamily()
{
    // Chosen once, on the first call, through a static initialiser: the first of the three
    // families that is installed, else "Sans Serif".
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char *name : {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Serif CJK SC"})
            if (families.contains(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

} // namespace lumora::media::cad
