#pragma once

#include <QPointF>
#include <QString>

namespace lumora::media::cad {

// What one line typed on the drawing's command line means.
struct CadInput
{
    enum class Kind {
        Empty,     // nothing typed (Enter alone: take the default, or end)
        Point,     // "x,y": an absolute point
        Relative,  // "@dx,dy" or "@d<a": a point relative to the last one (offset in `point`)
        Polar,     // "d<a": an absolute point at distance d and angle a from the origin
        Number,    // a plain number: a distance, a height, a scale or an angle
        Word,      // anything else: a command name or an option keyword (upper-cased)
        Invalid,   // refused; `error` says why
    };
    Kind kind = Kind::Empty;
    QPointF point;
    double number = 0;
    QString word;
    QString error;
};

// Reads what the user types on the drawing's command line: points "x,y", relative points
// "@dx,dy", polar points "@d<a" (angle in degrees, counter-clockwise from the x axis), plain
// numbers and words. Full-width "，", "＠" and "＜" count as their ASCII forms and blanks around
// the parts are ignored. Input is bounded: longer than `kMaxLength` characters, NaN, infinite
// or with a coordinate or distance beyond `kMaxCoordinate` is refused with a prompt in
// `CadInput::error`, so nothing absurd reaches the drawing.
class CadInputParser
{
public:
    static constexpr int kMaxLength = 256;
    static constexpr double kMaxCoordinate = 1e9;

    static CadInput parse(const QString &text);

    // The number of the drawing command a short command name stands for (L, LINE, PL, C ...,
    // without case); 0 for a word that names no command.
    static int commandNumber(const QString &word);

    // The point `input` gives when the last point was `last` (Point, Relative and Polar kinds);
    // the input's point otherwise.
    static QPointF resolve(const CadInput &input, const QPointF &last);
};

} // namespace lumora::media::cad
