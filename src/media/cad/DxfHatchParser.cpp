/*
 * Builds a hatch entity from the group codes of one HATCH record, read in order through a Cursor.
 * Common properties are taken wherever they appear. A 91 group starts the boundary loops, and each
 * loop opens with a 92 path type. A loop is read either as a polyline, whose bulged segments
 * become arc edges, or as a list of typed edges. Every edge passes through addEdge, which stops
 * adding at maxEdges and reports this through `cut`. A negative extrusion Z is undone at the end
 * by mirroring x and the arc angles.
 */
#include "media/cad/DxfHatchParser.h"

#include "media/cad/CadGeometry.h"

#include <cmath>

namespace lumora::media::cad {

namespace {

class Cursor
{
public:
    // Keeps a reference to the groups, so the vector must outlive the cursor.
    explicit Cursor(const QVector<DxfGroup> &g) : mGroups(g) {}
    bool atEnd() const { return mPos >= mGroups.size(); }
    // Past the end, code() gives -1 and the values read as 0, so loops that test a code stop
    // there. text() must only be called when a group is under the cursor.
    int code() const { return atEnd() ? -1 : mGroups[mPos].code; }
    double real() const { return atEnd() ? 0 : mGroups[mPos].value.toDouble(); }
    int integer() const { return atEnd() ? 0 : mGroups[mPos].value.toInt(); }
    const QString &text() const { return mGroups[mPos].value; }
    void next() { ++mPos; }
    // The value of `wanted` if the next group has that code (and moves past it).
    bool take(int wanted, double &out)
    {
        if (code() != wanted)
            return false;
        out = real();
        next();
        return true;
    }

private:
    const QVector<DxfGroup> &mGroups;
    qsizetype mPos = 0;
};

} // namespace

CadEntity DxfHatchParser::parse(const QVector<DxfGroup> &groups, int maxEdges, bool *cut)
{
    CadEntity e;
    e.kind = CadKind::Hatch;
    e.solidFill = false;
    // Defaults to +Z; only a negative value changes the geometry.
    double extrusionZ = 1;
    int edges = 0;
    bool tooMany = false;
    // The edge count runs across all loops. Edges beyond maxEdges are dropped and flagged, and
    // parsing still reads to the end.
    auto addEdge = [&](CadHatchLoop &loop, const CadHatchEdge &edge) {
        if (edges >= maxEdges) {
            tooMany = true;
            return;
        }
        ++edges;
        loop.edges.append(edge);
    };
    auto addLine = [&](CadHatchLoop &loop, double x1, double y1, double x2, double y2) {
        CadHatchEdge edge;
        edge.type = 1;
        edge.x1 = x1, edge.y1 = y1, edge.x2 = x2, edge.y2 = y2;
        addEdge(loop, edge);
    };

    Cursor c(groups);
    while (!c.atEnd()) {
        switch (c.code()) {
        case 8: e.layer = c.text(); c.next(); break;
        case 6: e.linetype = c.text(); c.next(); break;
        case 62: e.color = c.integer(); c.next(); break;
        case 370: e.lineweight = c.integer(); c.next(); break;
        case 2: e.name = c.text(); c.next(); break;
        // Only bit 1 of group 70 decides solid fill.
        case 70: e.solidFill = c.integer() & 1; c.next(); break;
        case 52: e.patternAngle = c.real(); c.next(); break;
        case 41: e.patternScale = c.real(); c.next(); break;
        case 230: extrusionZ = c.real(); c.next(); break;
        case 91: {
            // A negative loop count is taken as 0.
            const int loops = std::max(0, c.integer());
            c.next();
            for (int n = 0; n < loops && !c.atEnd(); ++n) {
                // Any groups before the loop's 92 path type are skipped.
                while (!c.atEnd() && c.code() != 92)
                    c.next();
                if (c.atEnd())
                    break;
                const int pathType = c.integer();
                c.next();
                CadHatchLoop loop;
                // Path type bit 2 marks a polyline loop; otherwise the loop is a list of edges.
                if (pathType & 2) {
                    // Polyline loop: 72 has-bulge, 73 closed, 93 count, then 10/20[/42].
                    bool closed = true;
                    int count = 0;
                    // The header is read up to the first vertex; a 92, 97 or 75 ends it early,
                    // which leaves no vertices to read.
                    while (!c.atEnd() && c.code() != 10) {
                        if (c.code() == 73)
                            closed = c.integer() != 0;
                        else if (c.code() == 93)
                            count = c.integer();
                        else if (c.code() == 92 || c.code() == 97 || c.code() == 75)
                            break;
                        c.next();
                    }
                    QVector<CadVertex> vertices;
                    // At most `count` vertices are read; a vertex without a 20 or 42 group keeps y
                    // or bulge at 0.
                    while (c.code() == 10 && vertices.size() < std::max(count, 0)) {
                        CadVertex v;
                        c.take(10, v.x);
                        c.take(20, v.y);
                        c.take(42, v.bulge);
                        vertices.append(v);
                    }
                    // An open loop has one segment fewer than it has vertices; e.g. four vertices
                    // in a closed loop give four segments, the last running from vertex 3 back to
                    // vertex 0. With no vertices, nothing is added.
                    const qsizetype segs = closed ? vertices.size() : vertices.size() - 1;
                    for (qsizetype i = 0; i < segs; ++i) {
                        const CadVertex &a = vertices[i];
                        const CadVertex &b = vertices[(i + 1) % vertices.size()];
                        if (a.bulge == 0) {
                            addLine(loop, a.x, a.y, b.x, b.y);
                        } else {
                            // A bulged segment becomes an arc edge, stored counter-clockwise with
                            // arcOfBulge's angles.
                            const CadArcShape arc = CadGeometry::arcOfBulge(a, b);
                            CadHatchEdge edge;
                            edge.type = 2;
                            edge.cx = arc.cx, edge.cy = arc.cy, edge.radius = arc.radius;
                            edge.angle1 = arc.startDegrees, edge.angle2 = arc.endDegrees;
                            edge.ccw = true;
                            addEdge(loop, edge);
                        }
                    }
                } else {
                    int count = 0;
                    if (c.code() == 93) {
                        count = c.integer();
                        c.next();
                    }
                    // Edges are read while each one starts with a 72 type group; anything else
                    // ends the list, even before `count` is reached.
                    for (int k = 0; k < count && c.code() == 72; ++k) {
                        const int type = c.integer();
                        c.next();
                        if (type == 1) {
                            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                            // Each value group is optional, and a missing one leaves its value at
                            // 0.
                            c.take(10, x1), c.take(20, y1), c.take(11, x2), c.take(21, y2);
                            addLine(loop, x1, y1, x2, y2);
                        } else if (type == 2) {
                            CadHatchEdge edge;
                            edge.type = 2;
                            // The edge is counter-clockwise unless a 73 group of 0 follows.
                            double ccw = 1;
                            c.take(10, edge.cx), c.take(20, edge.cy), c.take(40, edge.radius);
                            c.take(50, edge.angle1), c.take(51, edge.angle2), c.take(73, ccw);
                            edge.ccw = ccw != 0;
                            addEdge(loop, edge);
                        } else {
                            // Ellipse and spline edges: the chord from the first to the last
                            // point given.
                            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                            bool first = true;
                            // Groups are consumed up to the next edge type, the source count or
                            // the next loop.
                            while (!c.atEnd() && c.code() != 72 && c.code() != 97 && c.code() != 92) {
                                if (c.code() == 10 || c.code() == 11) {
                                    const double x = c.real();
                                    c.next();
                                    double y = 0;
                                    if (c.code() == 20 || c.code() == 21) {
                                        y = c.real();
                                        c.next();
                                    }
                                    // E.g. the points (0,0), (1,1) and (2,0) give the chord from
                                    // (0,0) to (2,0).
                                    if (first)
                                        x1 = x, y1 = y, first = false;
                                    x2 = x, y2 = y;
                                    continue;
                                }
                                c.next();
                            }
                            if (!first)
                                addLine(loop, x1, y1, x2, y2);
                        }
                    }
                }
                // Source boundary objects.
                if (c.code() == 97) {
                    int sources = c.integer();
                    c.next();
                    while (sources-- > 0 && c.code() == 330)
                        c.next();
                }
                // The loop is appended even when some of its edges were dropped or none were read.
                e.loops.append(loop);
            }
            break;
        }
        default:
            c.next();
            break;
        }
    }
    // A hatch seen from -Z has its x mirrored: the x values and the centre x are negated, and arc
    // angles reflect about 90° with their ends swapped so they still run counter-clockwise. E.g.
    // 0..90 becomes 90..180.
    if (extrusionZ < 0) {
        for (CadHatchLoop &loop : e.loops)
            for (CadHatchEdge &edge : loop.edges) {
                edge.x1 = -edge.x1, edge.x2 = -edge.x2, edge.cx = -edge.cx;
                const double a1 = 180 - edge.angle2, a2 = 180 - edge.angle1;
                edge.angle1 = a1, edge.angle2 = a2;
            }
    }
    // A solid fill that has no pattern name is named SOLID.
    if (e.solidFill && e.name.isEmpty())
        e.name = QStringLiteral("SOLID");
    // `cut` is optional; when given, it reports whether any edges were dropped.
    if (cut)
        *cut = tooMany;
    return e;
}

} // namespace lumora::media::cad
