#pragma once

#include <QString>
#include <QVector>

namespace lumora::media::cad {

// The kinds of entity a drawing holds. The first eleven are drawn and edited; the rest are read,
// shown, moved and written back as they came.
enum class CadKind : quint8 {
    Point,
    Line,
    Polyline,
    Arc,
    Circle,
    Text,
    MText,
    Dimension,
    Hatch,
    Image,
    Insert,
    Ellipse,
    Spline,
    Leader,
    Solid,
    Trace,
};

// One vertex: a position and, for polylines, the bulge of the segment that starts here
// (tan of a quarter of the arc's included angle; 0 for a straight segment).
struct CadVertex
{
    double x = 0;
    double y = 0;
    double bulge = 0;
    bool operator==(const CadVertex &) const = default;
};

// One edge of a hatch boundary loop: a line (type 1, x1/y1 to x2/y2) or a circular arc
// (type 2, centre, radius, angles in degrees, counter-clockwise flag).
struct CadHatchEdge
{
    int type = 1;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double cx = 0, cy = 0, radius = 0, angle1 = 0, angle2 = 0;
    bool ccw = true;
    bool operator==(const CadHatchEdge &) const = default;
};

struct CadHatchLoop
{
    QVector<CadHatchEdge> edges;
    bool operator==(const CadHatchLoop &) const = default;
};

// One entity, in world coordinates (entities read with a mirrored extrusion are stored already
// mirrored). The fields a kind uses:
//   Point      points[0]
//   Line       points[0..1]
//   Polyline   points with bulges; flags bit 0 closed; width the constant width
//   Arc        points[0] centre; radius; angle1/angle2 start and end (degrees, counter-clockwise)
//   Circle     points[0] centre; radius
//   Text       points[0] insertion, points[1] alignment point; height, rotation (degrees),
//              widthFactor, hAlign (0 left 1 centre 2 right 3 aligned 4 middle 5 fit),
//              vAlign (0 baseline 1 bottom 2 middle 3 top), style, text
//   MText      points[0] insertion; height, width (box width), rotation, flags the attachment
//              point (1 to 9), style, text (plain paragraphs separated by '\n')
//   Dimension  flags the type (0 linear, 1 aligned, 2 angular, 3 diameter, 4 radius,
//              5 angular 3-point, 6 ordinate); points[0] the definition point (10),
//              points[1] the text middle (11), points[2..] the kind's further points
//              (13, 14, 15, 16 in that order); rotation the angle of a linear dimension;
//              radius the leader length or oblique angle; text the override ("" measured);
//              style the dimension style
//   Hatch      loops; solidFill; name the pattern; patternScale, patternAngle (degrees)
//   Image      points[0] insertion, points[1] u vector, points[2] v vector (one pixel each);
//              width/height the size in pixels; name the file
//   Insert     points[0] insertion; name the block; scaleX, scaleY, rotation; columns, rows,
//              columnSpacing, rowSpacing
//   Ellipse    points[0] centre, points[1] major axis end (relative); radius the ratio;
//              angle1/angle2 start and end parameters (radians)
//   Spline     points the control points; degree; flags; knots
//   Leader     points the vertices; flags the arrowhead flag
//   Solid      points[0..3]
//   Trace      points[0..3]
struct CadEntity
{
    CadKind kind = CadKind::Point;
    QString layer = QStringLiteral("0");
    int color = 256;  // 256 by layer, 0 by block, 1..255 the palette
    QString linetype = QStringLiteral("BYLAYER");
    int lineweight = -1;  // hundredths of a millimetre; -1 by layer, -2 by block, -3 default

    QVector<CadVertex> points;
    double radius = 0, angle1 = 0, angle2 = 0;
    double height = 0, rotation = 0, widthFactor = 1, width = 0;
    double scaleX = 1, scaleY = 1;
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
    int flags = 0, hAlign = 0, vAlign = 0, degree = 0;
    QVector<double> knots;
    QString text, style, name;
    QVector<CadHatchLoop> loops;
    bool solidFill = true;
    double patternScale = 1, patternAngle = 0;

    bool operator==(const CadEntity &) const = default;
};

} // namespace lumora::media::cad
