// TGridForm: commands on rows, columns and sheets. Placeholder bodies until they land.
#include "editor/ui/TGridForm.h"

namespace lumora {

void TGridForm::insertLines(bool) {}
void TGridForm::appendLines(bool) {}
void TGridForm::deleteLines(bool) {}
void TGridForm::insertLinesDialog(bool) {}
void TGridForm::deleteLinesDialog(bool) {}
void TGridForm::lineSizeDialog(bool) {}
void TGridForm::bestFitLines(bool) {}
void TGridForm::hideLines(bool, bool) {}
void TGridForm::sheetSizeDialog() {}
void TGridForm::endSheetAtCurrentCell() {}
void TGridForm::locateDialog() {}
void TGridForm::insertSheet() {}
void TGridForm::deleteSheet() {}
void TGridForm::appendSheet() {}
void TGridForm::renameSheet() {}
void TGridForm::sortSheets() {}
void TGridForm::appendCopyOfSheet() {}
void TGridForm::protectSheet() {}

} // namespace lumora
