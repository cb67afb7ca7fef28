#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace lumora::cell {

// Turns the font names stored in documents into fonts this system has. Forms name Windows
// faces (宋体, SimSun, 黑体, 楷体, 仿宋, 隶书 …) that are not installed here; they are drawn with
// WenQuanYi Zen Hei first, because its glyphs come back as the same characters when a PDF is
// searched or copied, and Noto CJK second. Latin faces that are missing fall back to a sans
// face, and every font lists the CJK faces as fallbacks for the characters it lacks.
//
// The engine does not rely on the program having installed substitutions: the renderer asks
// this class for every font it draws with.
class CellFontResolver
{
public:
    // The installed family that stands in for `name`; never empty.
    static QString family(const QString &name);
    // The families to try in order for `name` (the resolved one first, then CJK fallbacks).
    static QStringList families(const QString &name);
    // A font for a document font name, style bits (2 bold, 4 italic, 8 underline, 16 strike)
    // and a size in points as it is to appear on a device that has `pixelsPerMm` pixels per
    // millimetre in the painter's coordinates. `device` may be null (96 dpi is assumed).
    static QFont font(const QString &name, double points, int styleBits, double pixelsPerMm,
                      const QPaintDevice *device);
    // Registers the Windows names with QFont::insertSubstitutions as well, for widgets that
    // set fonts by name (the in-place editor). Safe to call more than once.
    static void installSubstitutions();
    // The first CJK face that is installed ("WenQuanYi Zen Hei" on the target system).
    static QString cjkFamily();
};

} // namespace lumora::cell
