// TGridForm: the menus of the row labels, the column labels and the sheet tabs. The control
// builds them: while it asks (OnMenuStart) the window adds its entries, and the chosen entry
// comes back by its identifier (OnMenuCommand).
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"

namespace lumora {

namespace {

constexpr int kRowLabel = 2;
constexpr int kColLabel = 3;
constexpr int kSheetTab = 5;

struct Entry
{
    int id;
    const char *caption;  // empty: a separator
};

// Rows and columns share their commands; the column entries are the row entries plus 13.
constexpr Entry kRowEntries[] = {
    {1019, "插入表行(&I)"}, {1020, "删除表行(&D)"}, {1021, "追加表行(&A)"}, {1022, ""},
    {1023, "行高(&H)..."}, {1024, "最适合行高(&B)"}, {1025, "隐藏(&N)"}, {1026, "取消隐藏(&U)"},
};
constexpr Entry kColEntries[] = {
    {1032, "插入表列(&I)"}, {1033, "删除表列(&D)"}, {1034, "追加表列(&A)"}, {1035, ""},
    {1036, "列宽(&W)"}, {1037, "最适合列宽(&W)"}, {1038, "隐藏(&N)"}, {1039, "取消隐藏(&U)"},
};
constexpr Entry kSheetEntries[] = {
    {1040, "插入表页(&I)..."}, {1041, "删除表页(&D)..."}, {1042, "追加表页(&A)..."}, {1043, ""},
    {1044, "重命名(&R)..."}, {1045, "表页排序(&S)..."}, {1046, ""}, {1047, "表尺寸(&F)..."},
    {1048, "追加并复制表页(&O)..."}, {1049, "表页保护(&L)..."},
};

} // namespace

void TGridForm::connectLabelMenus()
{
    connect(mCellView, &cell::CellView::OnMenuStart, this, [this](int section, int, int) { addLabelMenu(section); });
    connect(mCellView, &cell::CellView::OnMenuCommand, this, [this](int id) { runLabelMenuCommand(id); });
}

void TGridForm::addLabelMenu(int section)
{
    const auto add = [this](const auto &entries) {
        for (const Entry &e : entries)
            mCellView->AddPopMenu(e.id, QString::fromUtf8(e.caption));
    };
    switch (section) {
    case kRowLabel:
        add(kRowEntries);
        break;
    case kColLabel:
        add(kColEntries);
        break;
    case kSheetTab:
        for (const Entry &e : kSheetEntries) {
            // A protected sheet offers to unlock it instead.
            const bool unlock = e.id == 1049 && cell()->IsSheetProtected(cell()->GetCurSheet());
            mCellView->AddPopMenu(e.id, unlock ? QStringLiteral("表页解锁(&L)...") : QString::fromUtf8(e.caption));
        }
        break;
    default:
        break;
    }
}

bool TGridForm::runLabelMenuCommand(int id)
{
    // The row entries and the column entries (13 further on) run the same line commands.
    const bool cols = id >= 1032 && id <= 1039;
    switch (cols ? id - 13 : id) {
    case 1019: insertLines(cols); return true;
    case 1020: deleteLines(cols); return true;
    case 1021: appendLines(cols); return true;
    case 1023: lineSizeDialog(cols); return true;
    case 1024: bestFitLines(cols); return true;
    case 1025: hideLines(cols, true); return true;
    case 1026: hideLines(cols, false); return true;
    case 1040: insertSheet(); return true;
    case 1041: deleteSheet(); return true;
    case 1042: appendSheet(); return true;
    case 1044: renameSheet(); return true;
    case 1045: sortSheets(); return true;
    case 1047: sheetSizeDialog(); return true;
    case 1048: appendCopyOfSheet(); return true;
    case 1049: protectSheet(); return true;
    default: return false;
    }
}

} // namespace lumora
