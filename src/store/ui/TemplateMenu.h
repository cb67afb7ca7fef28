#pragma once

class QMenu;

namespace lumora {

class TTemplateFileInfo;

// Fills the "模板库(&T)" menu with the installed libraries: item i is a radio item captioned
// with library i's caption (and six blanks), its path as hint and i as data; the item of
// `working` is checked. The menu's first item is reused; with no library the menu keeps only
// that item, disabled.
void fillTemplateMenu(QMenu *menu, const TTemplateFileInfo &libraries, int working);

} // namespace lumora
