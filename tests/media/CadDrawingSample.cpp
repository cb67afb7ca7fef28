/*
 * Builds one fixed CAD drawing for tests and turns an entity into a comparable string.
 * fillSampleDrawing clears the drawing and then fills it in a fixed order: linetypes, layers, text
 * styles, blocks, and last the top-level entities, so each layer, style and block an entity names
 * is already in the drawing. The r12 flag drops lineweights and entity linetypes, and it stops
 * before the later kinds. dumpEntity writes every field, numbers with 17 significant digits,
 * joined by semicolons. Two entities therefore compare equal exactly when their dumps do, and a
 * failing test can print both dumps.
 */
#include "CadDrawingSample.h"

#include <QStringList>

using namespace lumora::media::cad;

namespace lumora::test {

namespace {

// Moves the point list into the entity. Every other field keeps CadEntity's default until the
// caller overrides it.
CadEntity make(CadKind kind, const QString &layer, QVector<CadVertex> points)
{
    CadEntity e;
    e.kind = kind;
    e.layer = layer;
    e.points = std::move(points);
    return e;
}

} // namespace

void fillSampleDrawing(CadDrawing &d, bool r12)
{
    // Clearing first lets a caller refill a drawing it has already used, so the R12 and full
    // variants never mix.
    d.clear();
    const QString wall = QStringLiteral("墙体"), rebar = QStringLiteral("钢筋"),
                  note = QStringLiteral("标注"), hidden = QStringLiteral("隐藏层"),
                  frozen = QStringLiteral("冻结层"), locked = QStringLiteral("锁定层");
    // Dashes are positive lengths and gaps are negative ones. DASHED is 12.7 drawn and 6.35 left
    // out. CENTER is a long dash, a gap, a short dash and a gap.
    d.linetypesRef().append(CadLinetype{QStringLiteral("DASHED"), QStringLiteral("虚线 __ __"), {12.7, -6.35}});
    d.linetypesRef().append(CadLinetype{QStringLiteral("CENTER"), QStringLiteral("Center"), {31.75, -6.35, 6.35, -6.35}});
    // Each call appends one layer. In R12 mode every layer gets -3, whatever lw was passed in.
    auto layer = [&](const QString &name, int color, const QString &lt, int lw, bool off, bool fr, bool lk) {
        CadLayer l;
        l.name = name;
        l.color = color;
        l.linetype = lt;
        l.lineweight = r12 ? -3 : lw;  // R12 has no lineweights
        l.off = off;
        l.frozen = fr;
        l.locked = lk;
        d.layersRef().append(l);
    };
    layer(wall, 7, QStringLiteral("CONTINUOUS"), 50, false, false, false);
    layer(rebar, 1, QStringLiteral("DASHED"), 25, false, false, false);
    layer(note, 3, QStringLiteral("CENTER"), 18, false, false, false);
    // Each of the last three layers sets exactly one of off, frozen and locked, so each state can
    // be checked on its own.
    layer(hidden, 5, QStringLiteral("CONTINUOUS"), -3, true, false, false);
    layer(frozen, 6, QStringLiteral("CONTINUOUS"), 35, false, true, false);
    layer(locked, 30, QStringLiteral("CONTINUOUS"), 70, false, false, true);

    // hz pairs a font with a big font and a 0.7 width factor. song instead fixes a 3.5 height and
    // a 15° oblique angle, so both kinds of style are present.
    CadTextStyle hz;
    hz.name = QStringLiteral("汉字");
    hz.font = QStringLiteral("tssdeng.shx");
    hz.bigFont = QStringLiteral("hztxt.shx");
    hz.widthFactor = 0.7;
    d.textStylesRef().append(hz);
    CadTextStyle song;
    song.name = QStringLiteral("宋体样式");
    song.font = QStringLiteral("SimSun.ttf");
    song.height = 3.5;
    song.obliqueAngle = 15;
    d.textStylesRef().append(song);

    // Blocks: 柱 holds lines and a text; 柱网 inserts 柱 twice (nested).
    CadBlock column;
    column.name = QStringLiteral("柱");
    // The base point is away from the origin, so an insert that ignores it lands shifted by (0.5,
    // -0.25).
    column.baseX = 0.5;
    column.baseY = -0.25;
    column.entities.append(make(CadKind::Line, wall, {{-200, -200, 0}, {200, 200, 0}}));
    CadEntity frame = make(CadKind::Polyline, wall, {{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}});
    // flags = 1 closes the polyline, turning the four corners into a square.
    frame.flags = 1;
    column.entities.append(frame);
    // A text keeps two points, the insertion point and the alignment point. Here both sit on the
    // block's origin.
    CadEntity label = make(CadKind::Text, note, {{0, 0, 0}, {0, 0, 0}});
    label.text = QStringLiteral("柱Z1");
    label.height = 100;
    label.style = hz.name;
    column.entities.append(label);
    d.blocksRef().append(column);
    CadBlock grid;
    grid.name = QStringLiteral("柱网");
    CadEntity in1 = make(CadKind::Insert, QStringLiteral("0"), {{0, 0, 0}});
    in1.name = column.name;
    // in2 starts as a copy of in1, so it inherits the block name and layer "0". It then moves to
    // (6000, 0), turns 90° and scales by 1.5.
    CadEntity in2 = in1;
    in2.points = {{6000, 0, 0}};
    in2.rotation = 90;
    in2.scaleX = 1.5;
    in2.scaleY = 1.5;
    grid.entities = {in1, in2};
    d.blocksRef().append(grid);

    QVector<CadEntity> &es = d.entitiesRef();
    es.append(make(CadKind::Point, wall, {{1.25, 2.5, 0}}));
    // These coordinates are in the millions with nine decimals. Any step that keeps fewer digits
    // changes them, and dumpEntity's 17 significant digits show the difference.
    CadEntity line = make(CadKind::Line, wall, {{500000.123456789, 3000000.987654321, 0}, {500100.5, 3000050.25, 0}});
    line.color = 2;
    if (!r12)
        line.lineweight = 35;
    es.append(line);
    // Outside R12 this line overrides its layer's DASHED linetype with CENTER. In R12 it keeps the
    // layer's linetype.
    CadEntity dashed = make(CadKind::Line, rebar, {{0, 0, 0}, {1000, 0, 0}});
    if (!r12)
        dashed.linetype = QStringLiteral("CENTER");
    es.append(dashed);
    // The third vertex value is the bulge, not a height. 0.5 and -0.25 curve the first and third
    // segments in opposite directions, and width gives the outline a 2.5 thickness.
    CadEntity poly = make(CadKind::Polyline, rebar, {{0, 0, 0.5}, {100, 0, 0}, {100, 100, -0.25}, {0, 100, 0}});
    poly.flags = 1;
    poly.width = 2.5;
    es.append(poly);
    CadEntity open = make(CadKind::Polyline, wall, {{10, 10, 0}, {20, 15, 0}, {30, 10, 0}});
    es.append(open);
    // The arc angles are in degrees, running from 30 to 210.75.
    CadEntity arc = make(CadKind::Arc, wall, {{50, 60, 0}});
    arc.radius = 25.5;
    arc.angle1 = 30;
    arc.angle2 = 210.75;
    es.append(arc);
    // The circle lies on the layer that is off, so it is in the data but is not meant to be shown.
    CadEntity circle = make(CadKind::Circle, hidden, {{-40, -40, 0}});
    circle.radius = 12.125;
    es.append(circle);
    CadEntity text = make(CadKind::Text, note, {{100, 200, 0}, {150, 200, 0}});
    text.text = QStringLiteral("钢筋隐蔽验收 Φ12@150 €");
    text.height = 3.5;
    text.rotation = 30;
    text.widthFactor = 0.8;
    text.hAlign = 1;
    text.vAlign = 0;
    text.style = hz.name;
    es.append(text);
    CadEntity dim = make(CadKind::Dimension, note, {{0, 50, 0}, {50, 52, 0}, {0, 0, 0}, {100, 0, 0}});
    dim.flags = 0;
    dim.text = QStringLiteral("<> 板厚");
    dim.style = QStringLiteral("Standard");
    es.append(dim);
    CadEntity aligned = make(CadKind::Dimension, note, {{10, 60, 0}, {35, 65, 0}, {0, 0, 0}, {60, 30, 0}});
    aligned.flags = 1;
    aligned.style = QStringLiteral("Standard");
    es.append(aligned);
    // This inserts the grid, which inserts the column twice, so the column is reached through two
    // levels of nesting, here on the frozen layer.
    CadEntity insert = make(CadKind::Insert, frozen, {{1000, 2000, 0}});
    insert.name = grid.name;
    insert.rotation = 15;
    es.append(insert);
    // A 3 × 2 array gives six copies of the column, 800 apart across and 600 apart up.
    CadEntity arr = make(CadKind::Insert, locked, {{-1000, 0, 0}});
    arr.name = column.name;
    arr.columns = 3;
    arr.rows = 2;
    arr.columnSpacing = 800;
    arr.rowSpacing = 600;
    es.append(arr);
    CadEntity solid = make(CadKind::Solid, wall, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}});
    es.append(solid);
    CadEntity trace = make(CadKind::Trace, wall, {{20, 0, 0}, {30, 0, 0}, {20, 5, 0}, {30, 5, 0}});
    es.append(trace);
    // R12 output stops here, so none of the kinds below appear in it.
    if (r12)
        return;
    CadEntity mtext = make(CadKind::MText, note, {{300, 400, 0}});
    // The text holds line breaks and a pair of braces, which MTEXT formatting gives meaning to.
    // Round-tripping it shows whether they come back as plain characters.
    mtext.text = QStringLiteral("说明：\n1. 板厚120，C30混凝土；\n2. 钢筋保护层15 {注}");
    mtext.height = 5;
    mtext.width = 200;
    mtext.flags = 1;
    mtext.rotation = 10;
    mtext.style = song.name;
    es.append(mtext);
    // A hatch takes no points; its shape lives in loops of edges.
    CadEntity hatch = make(CadKind::Hatch, wall, {});
    hatch.solidFill = false;
    hatch.name = QStringLiteral("ANSI31");
    hatch.patternScale = 2;
    hatch.patternAngle = 15;
    CadHatchLoop outer;
    // Edge type 1 is a straight segment from (x1, y1) to (x2, y2). Type 2 below is an arc.
    auto edgeLine = [](double x1, double y1, double x2, double y2) {
        CadHatchEdge e;
        e.type = 1;
        e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
        return e;
    };
    // The loop runs (0,0) → (100,0) → (100,50). Then it follows the arc centred at (50,50) with
    // radius 50, from 0° at (100,50) to 180° at (0,50), and goes back down to (0,0), which closes
    // it.
    outer.edges = {edgeLine(0, 0, 100, 0), edgeLine(100, 0, 100, 50)};
    CadHatchEdge round;
    round.type = 2;
    round.cx = 50, round.cy = 50, round.radius = 50, round.angle1 = 0, round.angle2 = 180;
    outer.edges.append(round);
    outer.edges.append(edgeLine(0, 50, 0, 0));
    hatch.loops = {outer};
    es.append(hatch);
    // The second hatch is solid-filled and bounded by a 10 × 10 square at x 200 to 210, y 0 to 10.
    CadEntity fill = make(CadKind::Hatch, rebar, {});
    fill.solidFill = true;
    fill.name = QStringLiteral("SOLID");
    CadHatchLoop sq;
    sq.edges = {edgeLine(200, 0, 210, 0), edgeLine(210, 0, 210, 10), edgeLine(210, 10, 200, 10), edgeLine(200, 10, 200, 0)};
    fill.loops = {sq};
    es.append(fill);
    CadEntity image = make(CadKind::Image, wall, {{0, 500, 0}, {0.1, 0, 0}, {0, 0.1, 0}});
    image.width = 640;
    image.height = 480;
    image.name = QStringLiteral("现场照片/钢筋.jpg");
    es.append(image);
    CadEntity ellipse = make(CadKind::Ellipse, wall, {{5, 5, 0}, {20, 0, 0}});
    ellipse.radius = 0.5;
    ellipse.angle1 = 0;
    // 2π is one full turn in radians, unlike the arc's degrees, so the ellipse is whole.
    ellipse.angle2 = 2 * 3.141592653589793;
    es.append(ellipse);
    // Degree 3 with four control points needs 4 + 3 + 1 = 8 knots. The vector repeats 0 and 1 four
    // times each.
    CadEntity spline = make(CadKind::Spline, wall, {{0, 0, 0}, {10, 20, 0}, {30, 20, 0}, {40, 0, 0}});
    spline.degree = 3;
    spline.flags = 8;
    spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    es.append(spline);
    CadEntity leader = make(CadKind::Leader, note, {{0, 0, 0}, {10, 10, 0}, {30, 10, 0}});
    leader.flags = 1;
    es.append(leader);
}

QString dumpEntity(const CadEntity &e)
{
    // 17 significant digits let each double print back to the same value, so dumps differ whenever
    // the numbers do.
    auto n = [](double v) { return QString::number(v, 'g', 17); };
    QStringList parts;
    parts << QString::number(int(e.kind)) << e.layer << QString::number(e.color) << e.linetype
          << QString::number(e.lineweight);
    QStringList pts;
    // Each vertex prints as x,y,bulge, with vertices separated by spaces inside brackets.
    for (const CadVertex &v : e.points)
        pts << n(v.x) + QLatin1Char(',') + n(v.y) + QLatin1Char(',') + n(v.bulge);
    parts << QLatin1Char('[') + pts.join(QLatin1Char(' ')) + QLatin1Char(']');
    parts << n(e.radius) << n(e.angle1) << n(e.angle2) << n(e.height) << n(e.rotation)
          << n(e.widthFactor) << n(e.width) << n(e.scaleX) << n(e.scaleY)
          << QString::number(e.columns) << QString::number(e.rows) << n(e.columnSpacing)
          << n(e.rowSpacing) << QString::number(e.flags) << QString::number(e.hAlign)
          << QString::number(e.vAlign) << QString::number(e.degree);
    QStringList knots;
    for (double k : e.knots)
        knots << n(k);
    parts << knots.join(QLatin1Char(',')) << e.text << e.style << e.name;
    for (const CadHatchLoop &loop : e.loops) {
        QStringList edges;
        // .arg(h.type) fills %1 and the eight strings fill %2 to %9. Then angle2 fills %10 and ccw
        // fills %11, because each arg call replaces the lowest placeholders left.
        for (const CadHatchEdge &h : loop.edges)
            edges << QStringLiteral("%1:%2,%3,%4,%5|%6,%7,%8,%9,%10,%11")
                         .arg(h.type)
                         .arg(n(h.x1), n(h.y1), n(h.x2), n(h.y2), n(h.cx), n(h.cy), n(h.radius), n(h.angle1))
                         .arg(n(h.angle2))
                         .arg(h.ccw);
        parts << QLatin1String("loop{") + edges.join(QLatin1Char(' ')) + QLatin1Char('}');
    }
    // solidFill prints as 0 or 1, followed by the pattern scale and angle.
    parts << QString::number(e.solidFill) << n(e.patternScale) << n(e.patternAngle);
    return parts.join(QLatin1Char(';'));
}

} // namespace lumora::test
