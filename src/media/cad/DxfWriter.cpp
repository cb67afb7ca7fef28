/*
 * Serializes a CadDrawing to DXF text in memory, in R12 (AC1009) or AC1015 form, and saves it.
 * toBytes walks the header, tables, blocks, entities and objects over one DxfBufferWriter. It
 * calls the DXF library for most records, writes some records field by field, and patches one
 * handle into the buffer afterwards. EntityWriter turns each CadEntity into records, replacing
 * kinds R12 lacks with simpler entities and counting each replacement in the optional changes map.
 * Image handles gathered during the entity passes are written as definitions in OBJECTS, and every
 * string goes out as GBK to match the declared ANSI_936 code page.
 */
#include "media/cad/DxfWriter.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadGeometry.h"
#include "media/cad/DxfBufferWriter.h"
#include "media/cad/DxfMText.h"
#include "media/cad/DxfTextCodec.h"

#include <dl_dxf.h>

#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace lumora::media::cad {

namespace {

// Copies the GBK bytes into the std::string form the library's data structs take.
std::string gbk(const QString &s)
{
    const QByteArray b = DxfTextCodec::encodeGbk(s);
    return std::string(b.constData(), size_t(b.size()));
}

// Holds references to the library writer and the buffer, so it lives only inside toBytes. One
// instance serves both the block pass and the entity pass, so `images` gathers images from both.
class EntityWriter
{
public:
    EntityWriter(DL_Dxf &dxf, DxfBufferWriter &dw, bool r12, QMap<QString, int> *changes)
        : mDxf(dxf), mDw(dw), mR12(r12), mChanges(changes)
    {
    }

    struct ImageDef
    {
        // Handle returned by writeImage, passed later to writeImageDef to tie the definition to
        // its image entity.
        unsigned long handle;
        QString file;
    };
    QVector<ImageDef> images;

    // For R12, kinds with no R12 record are replaced or dropped. MTEXT becomes TEXT lines, HATCH
    // becomes boundary lines and arcs, ellipse, spline and leader become polylines, and images are
    // left out, each under its own count key.
    void write(const CadEntity &e)
    {
        const DL_Attributes a = attributes(e);
        switch (e.kind) {
        case CadKind::Point:
            mDxf.writePoint(mDw, DL_PointData(p(e, 0).x, p(e, 0).y, 0), a);
            break;
        case CadKind::Line:
            mDxf.writeLine(mDw, DL_LineData(p(e, 0).x, p(e, 0).y, 0, p(e, 1).x, p(e, 1).y, 0), a);
            break;
        case CadKind::Polyline:
            // Bit 1 of flags marks a closed polyline.
            polyline(e.points, e.flags & 1, e.width, a);
            break;
        case CadKind::Arc:
            mDxf.writeArc(mDw, DL_ArcData(p(e, 0).x, p(e, 0).y, 0, e.radius, e.angle1, e.angle2), a);
            break;
        case CadKind::Circle:
            mDxf.writeCircle(mDw, DL_CircleData(p(e, 0).x, p(e, 0).y, 0, e.radius), a);
            break;
        case CadKind::Text:
            text(e, e.text, p(e, 0), e.rotation, a);
            break;
        case CadKind::MText:
            if (mR12)
                mtextAsLines(e, a);
            else
                mtext(e, a);
            break;
        case CadKind::Dimension:
            dimension(e, a);
            break;
        case CadKind::Hatch:
            if (mR12)
                hatchAsEdges(e, a);
            else
                hatch(e, a);
            break;
        case CadKind::Image:
            if (mR12) {
                count(QStringLiteral("IMAGE 未写入"));
            } else {
                // Points 0–2 are the insertion point and the u and v vectors; width and height are
                // cast to int as the image size. The file name is not written here but in the
                // OBJECTS definition keyed by the returned handle.
                const DL_ImageData d("", p(e, 0).x, p(e, 0).y, 0, p(e, 1).x, p(e, 1).y, 0,
                                     p(e, 2).x, p(e, 2).y, 0, int(e.width), int(e.height), 50, 50, 0);
                images.append({mDxf.writeImage(mDw, d, a), e.name});
            }
            break;
        case CadKind::Insert:
            // Columns, rows and their spacings carry array inserts through unchanged.
            mDxf.writeInsert(mDw,
                             DL_InsertData(gbk(e.name), p(e, 0).x, p(e, 0).y, 0, e.scaleX, e.scaleY,
                                           1, e.rotation, e.columns, e.rows, e.columnSpacing,
                                           e.rowSpacing),
                             a);
            break;
        case CadKind::Ellipse:
            if (mR12) {
                // The ellipse is sampled into 65 points as an open polyline.
                polyline(sampleEllipse(e), false, 0, a);
                count(QStringLiteral("ELLIPSE→POLYLINE"));
            } else {
                mDxf.writeEllipse(mDw,
                                  DL_EllipseData(p(e, 0).x, p(e, 0).y, 0, p(e, 1).x, p(e, 1).y, 0,
                                                 e.radius, e.angle1, e.angle2),
                                  a);
            }
            break;
        case CadKind::Spline:
            if (mR12) {
                polyline(e.points, false, 0, a);
                count(QStringLiteral("SPLINE→POLYLINE"));
            } else {
                spline(e, a);
            }
            break;
        case CadKind::Leader:
            if (mR12) {
                polyline(e.points, false, 0, a);
                count(QStringLiteral("LEADER→POLYLINE"));
            } else {
                // The vertex count given here must match the number of vertices written in the
                // loop below.
                DL_LeaderData d(e.flags, 0, 3, 0, 0, 1, 10, int(e.points.size()));
                mDxf.writeLeader(mDw, d, a);
                for (const CadVertex &v : e.points)
                    mDxf.writeLeaderVertex(mDw, DL_LeaderVertexData(v.x, v.y, 0));
                mDxf.writeLeaderEnd(mDw, d);
            }
            break;
        case CadKind::Solid:
        case CadKind::Trace: {
            // Written here: the library adds a thickness that its reader takes for a lineweight.
            mDw.entity(e.kind == CadKind::Solid ? "SOLID" : "TRACE");
            if (!mR12)
                mDw.dxfString(100, "AcDbEntity");
            mDw.entityAttributes(a);
            if (!mR12)
                mDw.dxfString(100, "AcDbTrace");
            // Corners go to codes 10–13, 20–23 and 30–33; p() supplies a default-constructed
            // vertex for any corner missing from points.
            for (int i = 0; i < 4; ++i) {
                mDw.dxfReal(10 + i, p(e, i).x);
                mDw.dxfReal(20 + i, p(e, i).y);
                mDw.dxfReal(30 + i, 0.0);
            }
            break;
        }
        }
    }

private:
    // value() returns a default-constructed vertex for an index out of range, so a short point
    // list never reads out of bounds.
    static CadVertex p(const CadEntity &e, int i) { return e.points.value(i); }

    void count(const QString &what)
    {
        // With no changes map, counting is skipped.
        if (mChanges)
            (*mChanges)[what] += 1;
    }

    static DL_Attributes attributes(const CadEntity &e)
    {
        // Linetype scale is fixed at 1.0; layer and linetype names are written as GBK.
        return DL_Attributes(gbk(e.layer), e.color, e.lineweight, gbk(e.linetype), 1.0);
    }

    void polyline(const QVector<CadVertex> &points, bool closed, double width, const DL_Attributes &a)
    {
        mDxf.writePolyline(mDw, DL_PolylineData(int(points.size()), 0, 0, closed ? 1 : 0), a);
        // Width is written after the POLYLINE header: R12 gets start and end width 40/41, AC1015 a
        // constant width 43, and zero writes neither.
        if (width != 0) {
            if (mR12) {
                mDw.dxfReal(40, width);
                mDw.dxfReal(41, width);
            } else {
                mDw.dxfReal(43, width);
            }
        }
        for (const CadVertex &v : points)
            mDxf.writeVertex(mDw, DL_VertexData(v.x, v.y, 0, v.bulge));
        mDxf.writePolylineEnd(mDw);
    }

    // `content`, `at` and `rotation` are passed apart from the entity so mtextAsLines can place
    // each line with a shared copy. The alignment point 11/21 is the second point, or the
    // insertion point when there is none.
    void text(const CadEntity &e, const QString &content, const CadVertex &at, double rotation,
              const DL_Attributes &a)
    {
        mDw.entity("TEXT");
        if (!mR12)
            mDw.dxfString(100, "AcDbEntity");
        mDw.entityAttributes(a);
        if (!mR12)
            mDw.dxfString(100, "AcDbText");
        mDw.dxfReal(10, at.x);
        mDw.dxfReal(20, at.y);
        mDw.dxfReal(30, 0);
        mDw.dxfReal(40, e.height);
        mDw.dxfString(1, gbk(content));
        mDw.dxfReal(50, rotation);
        mDw.dxfReal(41, e.widthFactor);
        mDw.dxfString(7, gbk(e.style.isEmpty() ? QStringLiteral("Standard") : e.style));
        mDw.dxfInt(71, e.flags);
        mDw.dxfInt(72, e.hAlign);
        const CadVertex align = e.points.size() > 1 ? e.points[1] : at;
        mDw.dxfReal(11, align.x);
        mDw.dxfReal(21, align.y);
        mDw.dxfReal(31, 0);
        // AC1015 puts the vertical alignment 73 in a second AcDbText subclass group after the
        // alignment point.
        if (!mR12)
            mDw.dxfString(100, "AcDbText");
        mDw.dxfInt(73, e.vAlign);
    }

    void mtext(const CadEntity &e, const DL_Attributes &a)
    {
        mDw.entity("MTEXT");
        mDw.dxfString(100, "AcDbEntity");
        mDw.entityAttributes(a);
        mDw.dxfString(100, "AcDbMText");
        mDw.dxfReal(10, p(e, 0).x);
        mDw.dxfReal(20, p(e, 0).y);
        mDw.dxfReal(30, 0);
        mDw.dxfReal(40, e.height);
        mDw.dxfReal(41, e.width);
        // An attachment point outside 1–9 is written as 1.
        mDw.dxfInt(71, e.flags >= 1 && e.flags <= 9 ? e.flags : 1);
        mDw.dxfInt(72, 1);
        // Chunks of at most 250 bytes, cut between characters.
        const QString all = DxfMText::formatted(e.text);
        QVector<std::string> chunks;
        std::string current;
        // Each character is encoded alone, so a chunk boundary never splits a GBK pair or a \U+
        // escape. Full chunks go out in order as code 3 and the rest, possibly empty, as the final
        // code 1; 300 bytes of two-byte characters give one 250-byte chunk and a 50-byte code 1.
        for (qsizetype i = 0; i < all.size(); ++i) {
            const std::string one = gbk(all.mid(i, 1));
            if (current.size() + one.size() > 250) {
                chunks.append(current);
                current.clear();
            }
            current += one;
        }
        for (const std::string &c : chunks)
            mDw.dxfString(3, c);
        mDw.dxfString(1, current);
        mDw.dxfString(7, gbk(e.style.isEmpty() ? QStringLiteral("Standard") : e.style));
        mDw.dxfReal(50, e.rotation);
        mDw.dxfInt(73, 1);
        mDw.dxfReal(44, 1.0);
    }

    // One TEXT a paragraph, lines 5/3 of the height apart, down from the insertion point.
    void mtextAsLines(const CadEntity &e, const DL_Attributes &a)
    {
        const QStringList lines = e.text.split(QLatin1Char('\n'));
        const double r = e.rotation * std::numbers::pi / 180;
        // The copy has its alignment reset, so each line is a plain left-aligned TEXT whose two
        // points are equal.
        CadEntity t = e;
        t.kind = CadKind::Text;
        t.flags = 0;
        t.hAlign = 0;
        t.vAlign = 0;
        t.widthFactor = 1;
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const double down = e.height * (1 + n * 5.0 / 3);
            // Downward is (sin r, −cos r) in world coordinates, so at a rotation of 90° the lines
            // step along +x.
            CadVertex at{p(e, 0).x + std::sin(r) * down, p(e, 0).y - std::cos(r) * down, 0};
            t.points = {at, at};
            text(t, lines[n], at, e.rotation, a);
        }
        count(QStringLiteral("MTEXT→TEXT"));
    }

    void dimension(const CadEntity &e, const DL_Attributes &a)
    {
        // Points 0 and 1 are the definition point and the text middle point. e.flags chooses the
        // library writer and how many further points, from index 2, are read.
        DL_DimensionData d(p(e, 0).x, p(e, 0).y, 0, p(e, 1).x, p(e, 1).y, 0, e.flags, 5, 1,
                                 1.0, gbk(e.text), gbk(e.style.isEmpty() ? QStringLiteral("Standard") : e.style),
                                 0.0);
        d.arrow1Flipped = false;
        d.arrow2Flipped = false;
        auto q = [&](int i) { return p(e, i); };
        switch (e.flags) {
        case 1:
            mDxf.writeDimAligned(mDw, d, DL_DimAlignedData(q(2).x, q(2).y, 0, q(3).x, q(3).y, 0), a);
            break;
        case 2:
            mDxf.writeDimAngular2L(mDw, d,
                                   DL_DimAngular2LData(q(2).x, q(2).y, 0, q(3).x, q(3).y, 0, q(4).x,
                                                       q(4).y, 0, q(5).x, q(5).y, 0),
                                   a);
            break;
        case 3:
            mDxf.writeDimDiametric(mDw, d, DL_DimDiametricData(q(2).x, q(2).y, 0, e.radius), a);
            break;
        case 4:
            mDxf.writeDimRadial(mDw, d, DL_DimRadialData(q(2).x, q(2).y, 0, e.radius), a);
            break;
        case 5:
            mDxf.writeDimAngular3P(mDw, d,
                                   DL_DimAngular3PData(q(2).x, q(2).y, 0, q(3).x, q(3).y, 0, q(4).x,
                                                       q(4).y, 0),
                                   a);
            break;
        case 6:
            mDxf.writeDimOrdinate(mDw, d,
                                  DL_DimOrdinateData(q(2).x, q(2).y, 0, q(3).x, q(3).y, 0, e.radius != 0),
                                  a);
            break;
        // Any type other than 1–6 is written as linear, with e.rotation as its angle and e.radius
        // as its oblique value.
        default:
            mDxf.writeDimLinear(mDw, d,
                                DL_DimLinearData(q(2).x, q(2).y, 0, q(3).x, q(3).y, 0, e.rotation,
                                                 e.radius),
                                a);
            break;
        }
    }

    void hatch(const CadEntity &e, const DL_Attributes &a)
    {
        // An empty pattern name is written as SOLID.
        const DL_HatchData d(int(e.loops.size()), e.solidFill, e.patternScale, e.patternAngle,
                             gbk(e.name.isEmpty() ? QStringLiteral("SOLID") : e.name));
        mDxf.writeHatch1(mDw, d, a);
        for (const CadHatchLoop &loop : e.loops) {
            mDxf.writeHatchLoop1(mDw, DL_HatchLoopData(int(loop.edges.size())));
            for (const CadHatchEdge &edge : loop.edges) {
                // Only arcs (type 2) keep their kind; every other edge type is written as a line
                // from x1,y1 to x2,y2.
                mDw.dxfInt(72, edge.type == 2 ? 2 : 1);
                if (edge.type == 2) {
                    mDw.dxfReal(10, edge.cx);
                    mDw.dxfReal(20, edge.cy);
                    mDw.dxfReal(40, edge.radius);
                    mDw.dxfReal(50, edge.angle1);
                    mDw.dxfReal(51, edge.angle2);
                    mDw.dxfInt(73, edge.ccw ? 1 : 0);
                } else {
                    mDw.dxfReal(10, edge.x1);
                    mDw.dxfReal(20, edge.y1);
                    mDw.dxfReal(11, edge.x2);
                    mDw.dxfReal(21, edge.y2);
                }
            }
            mDxf.writeHatchLoop2(mDw, DL_HatchLoopData(int(loop.edges.size())));
        }
        mDxf.writeHatch2(mDw, d, a);
    }

    void hatchAsEdges(const CadEntity &e, const DL_Attributes &a)
    {
        // Each boundary edge becomes its own LINE or ARC with the hatch's attributes, so the fill
        // and pattern are lost. The conversion is counted once per hatch, not once per edge.
        for (const CadHatchLoop &loop : e.loops)
            for (const CadHatchEdge &edge : loop.edges) {
                if (edge.type == 2)
                    mDxf.writeArc(mDw, DL_ArcData(edge.cx, edge.cy, 0, edge.radius, edge.angle1, edge.angle2), a);
                else
                    mDxf.writeLine(mDw, DL_LineData(edge.x1, edge.y1, 0, edge.x2, edge.y2, 0), a);
            }
        count(QStringLiteral("HATCH→边界"));
    }

    void spline(const CadEntity &e, const DL_Attributes &a)
    {
        // Control points get weight 1; the knot and control point counts given here must match the
        // loops below.
        const DL_SplineData d(e.degree, int(e.knots.size()), int(e.points.size()), 0, e.flags);
        mDxf.writeSpline(mDw, d, a);
        for (const CadVertex &v : e.points)
            mDxf.writeControlPoint(mDw, DL_ControlPointData(v.x, v.y, 0, 1));
        for (double k : e.knots)
            mDxf.writeKnot(mDw, DL_KnotData(k));
    }

    static QVector<CadVertex> sampleEllipse(const CadEntity &e)
    {
        QVector<CadVertex> out;
        const CadVertex c = p(e, 0), m = p(e, 1);
        double a1 = e.angle1, a2 = e.angle2;
        // When the end angle is not after the start, a full turn is added: a1 = a2 = 0 samples 0
        // to 2π once.
        if (a2 <= a1)
            a2 += 2 * std::numbers::pi;
        // 64 steps give 65 points, and for a full ellipse the first and last coincide.
        const int steps = 64;
        for (int i = 0; i <= steps; ++i) {
            const double t = a1 + (a2 - a1) * i / steps;
            // m is the major axis vector from the centre and e.radius scales the minor axis, which
            // is m turned 90°.
            out.append({c.x + m.x * std::cos(t) - m.y * e.radius * std::sin(t),
                        c.y + m.y * std::cos(t) + m.x * e.radius * std::sin(t), 0});
        }
        return out;
    }

    DL_Dxf &mDxf;
    DxfBufferWriter &mDw;
    bool mR12;
    QMap<QString, int> *mChanges;
};

} // namespace

QByteArray DxfWriter::toBytes(const CadDrawing &drawing, Version version, QMap<QString, int> *changes)
{
    const bool r12 = version == Version::R12;
    DL_Dxf dxf;
    const DL_Codes::version code = r12 ? DL_Codes::AC1009 : DL_Codes::AC1015;
    // The library keeps the version it writes in itself as well, set only by opening a writer
    // of its own; that writer writes nothing.
    delete dxf.out("/dev/null", code);
    // Every record below goes to this in-memory buffer; the library calls take it in place of a
    // file writer.
    DxfBufferWriter dw(code);

    dxf.writeHeader(dw);
    // The code page is added before HEADER closes, so a reader decodes the GBK strings below by
    // it.
    dw.dxfString(9, "$DWGCODEPAGE");
    dw.dxfString(3, "ANSI_936");
    dw.sectionEnd();

    dw.sectionTables();
    dxf.writeVPort(dw);
    dw.tableLinetypes(int(drawing.linetypes().size()));
    for (const CadLinetype &lt : drawing.linetypes()) {
        // The pattern length is the sum of the absolute dash values: dashes 5 and −2 give 7.
        std::vector<double> dashes(lt.dashes.cbegin(), lt.dashes.cend());
        double length = 0;
        for (double d : dashes)
            length += std::abs(d);
        dxf.writeLinetype(dw, DL_LinetypeData(gbk(lt.name), gbk(lt.description), 0, int(dashes.size()),
                                              length, dashes.empty() ? nullptr : dashes.data()));
    }
    dw.tableEnd();
    dw.tableLayers(int(drawing.layers().size()));
    for (const CadLayer &l : drawing.layers()) {
        // Frozen sets bit 1 and locked sets bit 4; off is passed to the library separately.
        const int flags = (l.frozen ? 1 : 0) | (l.locked ? 4 : 0);
        dxf.writeLayer(dw, DL_LayerData(gbk(l.name), flags, l.off),
                       DL_Attributes(std::string(), l.color, l.lineweight, gbk(l.linetype), 1.0));
    }
    dw.tableEnd();
    dw.tableStyle(int(drawing.textStyles().size()));
    // Written here: the library keeps no big font and moves the font name into extended data.
    unsigned long standardStyle = 0;
    for (const CadTextStyle &s : drawing.textStyles()) {
        dw.dxfString(0, "STYLE");
        if (!r12) {
            const unsigned long h = dw.handle();
            // The handle of the style named Standard, in any case, is kept. Until one appears the
            // first style's handle is used, so the dimension style gets a real handle even without
            // a Standard style.
            if (s.name.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0 || standardStyle == 0)
                standardStyle = h;
            dw.dxfString(100, "AcDbSymbolTableRecord");
            dw.dxfString(100, "AcDbTextStyleTableRecord");
        }
        dw.dxfString(2, gbk(s.name));
        dw.dxfInt(70, s.flags);
        dw.dxfReal(40, s.height);
        dw.dxfReal(41, s.widthFactor);
        dw.dxfReal(50, s.obliqueAngle);
        dw.dxfInt(71, 0);
        // Last height used is the style height, or 2.5 when the style height is zero or negative.
        dw.dxfReal(42, s.height > 0 ? s.height : 2.5);
        dw.dxfString(3, gbk(s.font));
        dw.dxfString(4, gbk(s.bigFont));
    }
    dw.tableEnd();
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    const size_t dimStyleStart = dw.buffer().size();
    dxf.writeDimStyle(dw, 2.5, 0.625, 0.625, 0.625, 2.5);
    // The library names the standard text style by a handle only its own style writer records:
    // put ours in.
    if (!r12) {
        std::string &buf = dw.buffer();
        // The search starts one byte before the dimension style so the newline ending the line
        // before it can match. The value of the first group 340 found is replaced by standardStyle
        // in upper-case hex, so 26 becomes "1A".
        const size_t at = buf.find("\n340\n", dimStyleStart > 0 ? dimStyleStart - 1 : 0);
        if (at != std::string::npos) {
            const size_t valueStart = at + 5;
            const size_t valueEnd = buf.find('\n', valueStart);
            char hex[24];
            const int n = std::snprintf(hex, sizeof hex, "%lX", standardStyle);
            buf.replace(valueStart, valueEnd - valueStart, hex, size_t(n));
        }
    }
    if (!r12) {
        // The library's call writes the model and paper space records, then one record follows per
        // block. R12 has no BLOCK_RECORD table, so it is skipped there.
        dxf.writeBlockRecord(dw);
        for (const CadBlock &b : drawing.blocks())
            dxf.writeBlockRecord(dw, gbk(b.name));
        dw.tableEnd();
    }
    dw.sectionEnd();

    EntityWriter writer(dxf, dw, r12, changes);
    dw.sectionBlocks();
    // The layout blocks are written empty; R12 leaves out *Paper_Space0.
    for (const char *space : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        if (r12 && std::string(space) == "*Paper_Space0")
            continue;
        dxf.writeBlock(dw, DL_BlockData(space, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, space);
    }
    // Block contents go through the same EntityWriter as the ENTITIES section, so R12 replacements
    // and images apply inside blocks too.
    for (const CadBlock &b : drawing.blocks()) {
        dxf.writeBlock(dw, DL_BlockData(gbk(b.name), 0, b.baseX, b.baseY, 0.0));
        for (const CadEntity &e : b.entities)
            writer.write(e);
        dxf.writeEndBlock(dw, gbk(b.name));
    }
    dw.sectionEnd();

    dw.sectionEntities();
    for (const CadEntity &e : drawing.entities())
        writer.write(e);
    dw.sectionEnd();

    if (!r12) {
        dxf.writeObjects(dw);
        for (const auto &image : writer.images) {
            // Only the file name comes from the drawing; the other values are fixed, since the
            // image entity already holds placement and size.
            const DL_ImageData d(gbk(image.file), 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 50, 50, 0);
            dxf.writeImageDef(dw, int(image.handle), d);
        }
        dxf.writeObjectsEnd(dw);
    }
    dw.dxfEOF();
    const std::string &out = dw.buffer();
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool DxfWriter::writeFile(const QString &path, const CadDrawing &drawing, Version version,
                          QMap<QString, int> *changes, QString *error)
{
    const QByteArray bytes = toBytes(drawing, version, changes);
    QSaveFile file(path);
    // QSaveFile replaces the target only on a successful commit, so a failed open, short write or
    // commit leaves any existing file untouched. `error` then gets the file name and the QSaveFile
    // error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("不能保存图形文件“%1”：%2")
                         .arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    return true;
}

} // namespace lumora::media::cad
