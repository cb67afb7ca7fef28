/*
 * Turns one line typed on the command line into a CadInput: an absolute, relative or polar point,
 * a number, a word, an empty entry, or a refusal carrying a prompt text. parse normalises
 * full-width signs and strips a leading "@". It then picks the form by whether a comma or an angle
 * sign is present, and checks every number through readNumber. commandNumber maps command words to
 * numbers through a fixed table. resolve turns a parsed point into an absolute one, given the last
 * point.
 */
#include "media/cad/CadInputParser.h"

#include <QHash>

#include <cmath>
#include <numbers>

namespace lumora::media::cad {

namespace {

const QString kBadNumber = QStringLiteral("无效的数值, 请重新输入:");
const QString kTooLarge = QStringLiteral("数值超出范围, 请重新输入:");

// One number of a typed point; false with an error text when it is not a sound number.
bool readNumber(const QString &part, double &value, QString &error)
{
    bool ok = false;
    // Each part is trimmed, so " 3 , 4 " reads as 3 and 4.
    value = part.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        error = kBadNumber;
        return false;
    }
    // The range check follows the finiteness check, so NaN and infinities get the bad-number
    // prompt, not the too-large one.
    if (std::abs(value) > CadInputParser::kMaxCoordinate) {
        error = kTooLarge;
        return false;
    }
    return true;
}

CadInput invalid(const QString &error)
{
    CadInput in;
    in.kind = CadInput::Kind::Invalid;
    in.error = error;
    return in;
}

} // namespace

CadInput CadInputParser::parse(const QString &typed)
{
    // The length is checked on the untrimmed text, so surrounding blanks count toward kMaxLength.
    if (typed.size() > kMaxLength)
        return invalid(QStringLiteral("输入过长, 请重新输入:"));
    QString text = typed.trimmed();
    // Full-width comma, at sign and less-than sign become ASCII before any search, so mixed typing
    // parses the same way.
    text.replace(QChar(0xFF0C), QLatin1Char(','))
        .replace(QChar(0xFF20), QLatin1Char('@'))
        .replace(QChar(0xFF1C), QLatin1Char('<'));
    CadInput in;
    // Blank input keeps the default Empty kind.
    if (text.isEmpty())
        return in;
    bool relative = false;
    if (text.startsWith(QLatin1Char('@'))) {
        relative = true;
        text = text.mid(1).trimmed();
        if (text.isEmpty()) {  // "@" alone: the last point itself
            // The point stays (0,0), so resolve gives back the last point unchanged.
            in.kind = CadInput::Kind::Relative;
            return in;
        }
    }
    const int comma = int(text.indexOf(QLatin1Char(',')));
    const int angle = int(text.indexOf(QLatin1Char('<')));
    if (comma >= 0 || angle >= 0) {
        // Splits on whichever sign is present; both signs present, or a part count other than two
        // (as in "1,2,3"), is refused below.
        const QStringList parts = text.split(comma >= 0 ? QLatin1Char(',') : QLatin1Char('<'));
        if (parts.size() != 2 || (comma >= 0 && angle >= 0))
            return invalid(QStringLiteral("点格式为 x,y 或 @dx,dy 或 @距离<角度, 请重新输入:"));
        double a = 0, b = 0;
        QString error;
        // The || short-circuits, so the error reported is that of the first bad part.
        if (!readNumber(parts[0], a, error) || !readNumber(parts[1], b, error))
            return invalid(error);
        if (comma >= 0) {
            in.point = QPointF(a, b);
            in.kind = relative ? CadInput::Kind::Relative : CadInput::Kind::Point;
        } else {
            // Exact axis directions keep survey coordinates free of rounding noise.
            const double turn = std::fmod(b, 360.0);
            const double rad = b * std::numbers::pi / 180;
            double c = std::cos(rad), s = std::sin(rad);
            // An angle on a multiple of 90 degrees, after folding by 360, takes an exact cosine
            // and sine. Example: "10<450" folds to 90 and q = 1, so the point is exactly (0,10).
            // "10<-90" folds to -90, and q = ((-1 % 4) + 4) % 4 = 3, so the sine is -1.
            if (std::fmod(turn, 90.0) == 0) {
                const int q = ((int(turn / 90) % 4) + 4) % 4;
                c = q == 0 ? 1 : q == 2 ? -1 : 0;
                s = q == 1 ? 1 : q == 3 ? -1 : 0;
            }
            // The distance scales the unit direction; with "@" the result is an offset, otherwise
            // an absolute point.
            in.point = QPointF(a * c, a * s);
            in.kind = relative ? CadInput::Kind::Relative : CadInput::Kind::Polar;
        }
        return in;
    }
    // A relative entry that is neither a pair nor a polar point is refused, so "@5" alone gives no
    // point.
    if (relative)
        return invalid(QStringLiteral("点格式为 @dx,dy 或 @距离<角度, 请重新输入:"));
    bool ok = false;
    // A trial read decides between number and word; the value is then read again through
    // readNumber for its checks.
    text.toDouble(&ok);
    if (ok) {
        QString error;
        if (!readNumber(text, in.number, error))
            return invalid(error);
        in.kind = CadInput::Kind::Number;
        return in;
    }
    // "nan" and "inf" read as numbers above and are refused there; a word made of letters
    // after a digit (2P, 3P) is an option keyword.
    in.kind = CadInput::Kind::Word;
    // Words are upper-cased so that commands and keywords compare without case.
    in.word = text.toUpper();
    return in;
}

int CadInputParser::commandNumber(const QString &word)
{
    // Short names and full names of the commands, as CAD users type them.
    static const QHash<QString, int> names = {
        {QStringLiteral("PO"), 201},      {QStringLiteral("POINT"), 201},
        {QStringLiteral("L"), 205},       {QStringLiteral("LINE"), 205},
        {QStringLiteral("PL"), 209},      {QStringLiteral("PLINE"), 209},
        {QStringLiteral("POL"), 210},     {QStringLiteral("POLYGON"), 210},
        {QStringLiteral("REC"), 212},     {QStringLiteral("RECTANG"), 212},
        {QStringLiteral("RECTANGLE"), 212},
        {QStringLiteral("C"), 221},       {QStringLiteral("CIRCLE"), 221},
        {QStringLiteral("A"), 229},       {QStringLiteral("ARC"), 229},
        {QStringLiteral("T"), 245},       {QStringLiteral("TEXT"), 245},
        {QStringLiteral("DT"), 245},      {QStringLiteral("DTEXT"), 245},
        {QStringLiteral("H"), 246},       {QStringLiteral("BH"), 246},
        {QStringLiteral("HATCH"), 246},
        {QStringLiteral("I"), 252},       {QStringLiteral("INSERT"), 252},
        {QStringLiteral("IM"), 253},      {QStringLiteral("IMAGE"), 253},
        {QStringLiteral("IMAGEATTACH"), 253},
        {QStringLiteral("B"), 257},       {QStringLiteral("BLOCK"), 257},
        {QStringLiteral("DLI"), 320},     {QStringLiteral("DIMLIN"), 320},
        {QStringLiteral("DIMLINEAR"), 320},
        {QStringLiteral("DAL"), 321},     {QStringLiteral("DIMALI"), 321},
        {QStringLiteral("DIMALIGNED"), 321},
        // Commands the window runs: editing, viewing and the layer dialog.
        {QStringLiteral("U"), 301},       {QStringLiteral("UNDO"), 301},
        {QStringLiteral("REDO"), 302},
        {QStringLiteral("E"), 311},       {QStringLiteral("ERASE"), 311},
        {QStringLiteral("CO"), 312},      {QStringLiteral("CP"), 312},
        {QStringLiteral("COPY"), 312},
        {QStringLiteral("M"), 313},       {QStringLiteral("MOVE"), 313},
        {QStringLiteral("RO"), 314},      {QStringLiteral("ROTATE"), 314},
        {QStringLiteral("SC"), 315},      {QStringLiteral("SCALE"), 315},
        {QStringLiteral("MI"), 316},      {QStringLiteral("MIRROR"), 316},
        {QStringLiteral("X"), 317},       {QStringLiteral("EXPLODE"), 317},
        {QStringLiteral("O"), 319},       {QStringLiteral("OFFSET"), 319},
        {QStringLiteral("Z"), 106},       {QStringLiteral("ZOOM"), 106},
        {QStringLiteral("P"), 111},       {QStringLiteral("PAN"), 111},
        {QStringLiteral("LA"), 801},      {QStringLiteral("LAYER"), 801},
        {QStringLiteral("PR"), 807},      {QStringLiteral("PROPERTIES"), 807},
    };
    // The word is trimmed and upper-cased before lookup, and a name not in the table gives 0. The
    // table is a function-local static, built once on the first call.
    return names.value(word.trimmed().toUpper(), 0);
}

QPointF CadInputParser::resolve(const CadInput &input, const QPointF &last)
{
    // Only Relative adds the last point; Point and Polar return their point unchanged, and other
    // kinds give their default (0,0) point.
    if (input.kind == CadInput::Kind::Relative)
        return last + input.point;
    return input.point;
}

} // namespace lumora::media::cad
