// Every installed form is laid out for the margins a new table gets: a table made from it
// prints on one page as the clerk expects, not with a row or two on a second sheet.
#include "FormFit.h"

#include "FormSource.h"

#include "base/TAppIni.h"
#include "cell/model/Book.h"
#include "cell/render/PagePlan.h"
#include "cell/render/SheetGeometry.h"

namespace lumora::mkdata {

bool checkFormFitsOnePage(const FormSource &form, const cell::Book &laidOut, QString *error)
{
    cell::Book book = laidOut;
    cell::Sheet *sheet = book.editSheet(0);
    if (!sheet) {
        *error = QStringLiteral("%1:1: form \"%2\" has no sheet").arg(form.file, form.name);
        return false;
    }
    cell::PrintSetup &print = sheet->editPrint();
    print.margins = {TAppIni::kDefMarginLeft, TAppIni::kDefMarginTop, TAppIni::kDefMarginRight,
                     TAppIni::kDefMarginBottom};
    print.scale = 100;
    const cell::PagePlan plan = cell::PagePlan::build(book, 0);
    if (plan.pageCount() == 1 && plan.warning.isEmpty())
        return true;

    // How much is too much, in millimetres, for whoever lays the form out again.
    const cell::SheetGeometry geo(*sheet);
    const cell::CellRange used = cell::PagePlan::usedRange(book, 0);
    const double width = (geo.colPos(used.col2 + 1) - geo.colPos(used.col1)) / 100.0;
    const double height = (geo.rowPos(used.row2 + 1) - geo.rowPos(used.row1)) / 100.0;
    const double roomW = plan.paper.width() - plan.margins.left() - plan.margins.right();
    const double roomH = plan.paper.height() - plan.margins.top() - plan.margins.bottom();
    QStringList over;
    if (height > roomH + 0.005)
        over << QStringLiteral("%1 mm too tall (%2 mm of rows, %3 mm of room)")
                    .arg(height - roomH, 0, 'f', 1).arg(height, 0, 'f', 1).arg(roomH, 0, 'f', 1);
    if (width > roomW + 0.005)
        over << QStringLiteral("%1 mm too wide (%2 mm of columns, %3 mm of room)")
                    .arg(width - roomW, 0, 'f', 1).arg(width, 0, 'f', 1).arg(roomW, 0, 'f', 1);
    if (over.isEmpty())
        over << QStringLiteral("it prints on %1 pages").arg(plan.pageCount());
    *error = QStringLiteral("%1:1: form \"%2\" does not fit one %3 page with the default margins "
                            "%4/%5/%6/%7 mm at 100 %: %8")
                 .arg(form.file, form.name, form.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                 .arg(TAppIni::kDefMarginLeft / 10.0).arg(TAppIni::kDefMarginTop / 10.0)
                 .arg(TAppIni::kDefMarginRight / 10.0).arg(TAppIni::kDefMarginBottom / 10.0)
                 .arg(over.join(QStringLiteral("; ")));
    return false;
}

} // namespace lumora::mkdata
