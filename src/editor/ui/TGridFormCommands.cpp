// TGridForm: the cell commands of the menus and toolbars. Placeholder bodies until they land.
#include "editor/ui/TGridForm.h"

#include <QMenu>

namespace lumora {

void TGridForm::copyAsText() {}
void TGridForm::clearCells(int) {}
void TGridForm::fillCells(int) {}
void TGridForm::findReplace(int) {}
void TGridForm::boxNumbers() {}
void TGridForm::editCellTip() {}
void TGridForm::showCellTips(bool) {}
void TGridForm::formulaInput() {}
void TGridForm::recalculate() {}
void TGridForm::auditFormulas() {}
void TGridForm::setZoomText(const QString &) {}
QList<QMenu *> TGridForm::MainMenuCell() { return {}; }

} // namespace lumora
