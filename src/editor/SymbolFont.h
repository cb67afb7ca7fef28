#pragma once

#include <QString>

namespace lumora {

// The program's symbol font (Fonts/LumoraAxis.ttf, family "Lumora Axis"): it draws the circled
// and boxed glyphs of our private-use block that no other font has. Registered once at start and
// put behind every font the program draws with (the forms' Windows names, the CJK faces, the
// application font), so the grid, the cell editor, the trees, printing, PDF (where it is
// embedded) and pictures show these glyphs whatever font a cell names.
namespace SymbolFont {

inline constexpr const char *kFamily = "Lumora Axis";
inline constexpr const char *kFileName = "LumoraAxis.ttf";

// Registers the font of `fontsDir` and makes it the fallback; also loads the axis service's
// tables from the special-character file there and sets its brackets from the settings when
// they exist. True when the font was registered. Safe to call again ("重装字体"): the font is
// registered once, the file read again.
bool install(const QString &fontsDir, QString *error = nullptr);

// The family when the font is registered, else empty.
QString family();

} // namespace SymbolFont

} // namespace lumora
