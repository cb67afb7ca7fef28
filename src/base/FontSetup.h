#pragma once

namespace lumora {

// Maps the Windows font names that forms are written with (宋体, 黑体, 楷体, 仿宋 and their
// English names) to the CJK fonts installed here, so that Chinese renders the same on screen,
// on paper and in PDF. Call once after the application object exists.
void installFontSubstitutions();

} // namespace lumora
