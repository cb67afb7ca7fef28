// TGridForm: the editor's menu bar (MainMenuCell) - "编辑(&E)", "视图(&V)", "格式(&F)" and the
// hidden "公式(&M)" and "表页(&S)". The main window shows the menus while the table page shows.
// Commands shared with the toolbars are the toolbars' own actions, so that a shortcut exists
// once and both places show the same enabled state.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/GridCommandParts.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace lumora {

using namespace GridCommandParts;

namespace {

// Makes a checkable action that starts checked. The state a user sees comes from refreshMenuState,
// which sets the checks from the table.
QAction *addCheck(QMenu *menu, const QString &caption, const QString &name,
                  const std::function<void(bool)> &run)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setChecked(true);
    menu->addAction(a);
    // `triggered` carries the new checked state. Using `menu` as the context ends the connection
    // when the menu is destroyed.
    QObject::connect(a, &QAction::triggered, menu, [run](bool on) { run(on); });
    return a;
}

} // namespace

// Builds the five menus once and caches them in mMainMenus; later calls return the same objects.
// Actions shared with the toolbars and the page are found by object name among this form's
// children, so they must exist before the first call. The lookups for TB_ScreenCapture, RandomData
// and PianchaPingDing are checked, and those actions are added only when found.
QList<QMenu *> TGridForm::MainMenuCell()
{
    if (!mMainMenus.isEmpty())
        return mMainMenus;
    auto findAction = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };

    // 编辑 --------------------------------------------------------------------------------
    auto *edit = new QMenu(QStringLiteral("编辑(&E)"), this);
    edit->setObjectName(QStringLiteral("MenuEdit"));
    // 后退 (Ctrl+U) and 重做 (Ctrl+R) are the toolbar's own commands.
    edit->addAction(findAction("TB_Undo"));
    // Undo and redo are the toolbar's own actions, so the menu and the toolbar enable and disable
    // them together.
    edit->addAction(findAction("TB_Redo"));
    edit->addSeparator();
    addCommand(edit, QStringLiteral("复制单元格内容(&C)"), QStringLiteral("Edit_CopyText"), [this] { copyAsText(); });
    addCommand(edit, QStringLiteral("粘贴单元格内容(&P)"), QStringLiteral("Edit_Paste"), [this] { pasteCells(); });
    edit->addSeparator();
    // The argument passed to findReplace is what tells the two entries apart.
    addCommand(edit, QStringLiteral("查找(&F)..."), QStringLiteral("Edit_Find"), [this] { findReplace(0); });
    addCommand(edit, QStringLiteral("替换(&H)..."), QStringLiteral("Edit_Replace"), [this] { findReplace(1); });
    addCommand(edit, QStringLiteral("定位(&G)..."), QStringLiteral("Edit_Locate"), [this] { locateDialog(); });
    edit->addSeparator();
    addCommand(edit, QStringLiteral("数字加框(&B)"), QStringLiteral("Edit_BoxNumbers"), [this] { boxNumbers(); });
    addCommand(edit, QStringLiteral("插入系统符号(&Y)..."), QStringLiteral("Edit_SystemChar"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->InsertSpecialCharDlg();
    });
    QMenu *picture = edit->addMenu(QStringLiteral("插入图片"));
    addCommand(picture, QStringLiteral("插入到单元格内"), QStringLiteral("Edit_PictureIntoCell"),
               [this] { insertPicture(false); });
    // 屏幕抓图 (Shift+Ctrl+A) is the toolbar's command.
    if (QAction *capture = findAction("TB_ScreenCapture"))
        picture->addAction(capture);
    edit->addSeparator();
    QMenu *clear = edit->addMenu(QStringLiteral("清除(&R)"));
    clear->setObjectName(QStringLiteral("MenuClear"));
    // The clear options are separate bits (1 to 32) passed straight to clearCells. Each also forms
    // its action's object name, for example "Clear8".
    const struct { const char *caption; int option; } clears[] = {
        {"清除文字(&C)", 1}, {"清除公式(&L)", 2}, {"清除超级链接(&H)", 4},
        {"清除格式(&F)", 8}, {"清除图表(&G)", 16}, {"清除全部(&A)", 32},
    };
    for (const auto &c : clears) {
        const int option = c.option;
        addCommand(clear, QString::fromUtf8(c.caption), QStringLiteral("Clear%1").arg(option),
                   [this, option] { clearCells(option); });
    }
    QMenu *fill = edit->addMenu(QStringLiteral("填充(&F)"));
    fill->setObjectName(QStringLiteral("MenuFill"));
    // The fill options are bits in the same way. Option 16 is the value ToolBar2's "重复填充" also
    // passes to fillCells.
    const struct { const char *caption; int option; } fills[] = {
        {"向下填充(&D)", 1}, {"向右填充(&R)", 2}, {"向上填充(&U)", 4}, {"向左填充(&L)", 8},
        {"重复填充(&P)", 16}, {"等差填充(&A)", 32}, {"等比填充(&G)", 64},
    };
    for (const auto &f : fills) {
        const int option = f.option;
        addCommand(fill, QString::fromUtf8(f.caption), QStringLiteral("MenuFill%1").arg(option),
                   [this, option] { fillCells(option); });
    }
    fill->addSeparator();
    addCommand(fill, QStringLiteral("序列填充(&S)"), QStringLiteral("MenuFillSerial"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->FillSerialDlg();
    });
    // Unlike the dialogs, this entry calls FillBetweenSheet on the table directly, after the
    // refuse check and after the open edit is committed.
    addCommand(edit, QStringLiteral("垂直填充(&W)"), QStringLiteral("Edit_FillSheets"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        cell()->FillBetweenSheet();
    });
    edit->addSeparator();
    addCommand(edit, QStringLiteral("超级链接(&K)..."), QStringLiteral("Edit_Hyperlink"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->HyperlinkDlg();
    });
    edit->addSeparator();
    // 随机数据 (Ctrl+K) and 分项工程允许偏差评定 (F12) are the table page's lot commands.
    if (QAction *random = findAction("RandomData"))
        edit->addAction(random);
    if (QAction *evaluate = findAction("PianchaPingDing"))
        edit->addAction(evaluate);

    // 视图 --------------------------------------------------------------------------------
    auto *view = new QMenu(QStringLiteral("视图(&V)"), this);
    view->setObjectName(QStringLiteral("MenuView"));
    addCommand(view, QStringLiteral("工具栏(&T)"), QStringLiteral("View_Toolbars"), [this] { showToolbarDialog(); });
    // The background image dialog is refused on a locked table, but no cell edit is committed
    // first.
    addCommand(view, QStringLiteral("表格背景图片(&B)..."), QStringLiteral("View_BackImage"), [this] {
        if (refuseChange())
            return;
        mCellView->SetGridBackImageDlg();
    });
    view->addSeparator();
    // Tabs and scroll bars belong to the view; labels are kept with the sheet.
    addCheck(view, QStringLiteral("页签(&S)"), QStringLiteral("View_SheetLabel"), [this](bool on) {
        cell()->ShowSheetLabel(on);
        refreshView();
    });
    addCheck(view, QStringLiteral("水平滚动条(&H)"), QStringLiteral("View_HScroll"), [this](bool on) {
        cell()->ShowHScroll(on);
        refreshView();
    });
    addCheck(view, QStringLiteral("垂直滚动条(&V)"), QStringLiteral("View_VScroll"), [this](bool on) {
        cell()->ShowVScroll(on);
        refreshView();
    });
    // On a refused table nothing changes, but refreshMenuState still runs. For example, unchecking
    // this entry on a protected sheet sets the check back from GetTopLabelState, so the mark never
    // shows a state the sheet lacks.
    addCheck(view, QStringLiteral("行标(&R)"), QStringLiteral("View_LabelRow"), [this](bool on) {
        if (!refuseChange())
            cell()->ShowLabelRow(on, cell()->GetCurSheet());
        refreshMenuState();
    });
    addCheck(view, QStringLiteral("列标(&C)"), QStringLiteral("View_LabelCol"), [this](bool on) {
        if (!refuseChange())
            cell()->ShowLabelCol(on, cell()->GetCurSheet());
        refreshMenuState();
    });
    view->addSeparator();
    addCommand(view, QStringLiteral("显示批注"), QStringLiteral("View_ShowTips"), [this] { showCellTips(true); });
    addCommand(view, QStringLiteral("隐藏批注"), QStringLiteral("View_HideTips"), [this] { showCellTips(false); });
    // A placeholder with no name and no command.
    addCommand(view, QStringLiteral("不滚动行列(&F)"), QString(), nullptr);

    // 格式 --------------------------------------------------------------------------------
    auto *format = new QMenu(QStringLiteral("格式(&F)"), this);
    format->setObjectName(QStringLiteral("MenuFormat"));
    addCommand(format, QStringLiteral("单元格(&C)..."), QStringLiteral("Format_Cell"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->CellPropertyDlg();
    });
    addCommand(format, QStringLiteral("表页尺寸(&S)..."), QStringLiteral("Format_SheetSize"), [this] { sheetSizeDialog(); });
    // Builds the row submenu and then the column submenu. Object names join a verb with "Row" or
    // "Col", for example "Format_InsertCol", and each lambda passes `cols` to the shared line
    // commands.
    for (bool cols : {false, true}) {
        QMenu *lines = format->addMenu(cols ? QStringLiteral("表列(&L)") : QStringLiteral("表行(&R)"));
        const QString kind = cols ? QStringLiteral("Col") : QStringLiteral("Row");
        addCommand(lines, cols ? QStringLiteral("插入表列(&I)...") : QStringLiteral("插入表行(&I)..."),
                   QStringLiteral("Format_Insert") + kind, [this, cols] { insertLinesDialog(cols); });
        addCommand(lines, cols ? QStringLiteral("删除表列(&D)...") : QStringLiteral("删除表行(&D)..."),
                   QStringLiteral("Format_Delete") + kind, [this, cols] { deleteLinesDialog(cols); });
        addCommand(lines, cols ? QStringLiteral("列宽(&W)") : QStringLiteral("行高(&H)..."),
                   QStringLiteral("Format_Size") + kind, [this, cols] { lineSizeDialog(cols); });
        addCommand(lines, cols ? QStringLiteral("最合适列宽(&W)") : QStringLiteral("最适合行高(&H)"),
                   QStringLiteral("Format_BestFit") + kind, [this, cols] { bestFitLines(cols); });
        addCommand(lines, QStringLiteral("隐藏(&N)"), QStringLiteral("Format_Hide") + kind,
                   [this, cols] { hideLines(cols, true); });
        addCommand(lines, QStringLiteral("取消隐藏(&U)"), QStringLiteral("Format_Unhide") + kind,
                   [this, cols] { hideLines(cols, false); });
    }
    format->addSeparator();
    addCommand(format, QStringLiteral("设置组合(&M)"), QStringLiteral("Format_Merge"), [this] { mergeSelection(); });
    addCommand(format, QStringLiteral("取消组合(&U)"), QStringLiteral("Format_Unmerge"), [this] { unmergeSelection(); });
    format->addSeparator();
    addCommand(format, QStringLiteral("编辑单元格批注(&T)..."), QStringLiteral("Format_Tip"), [this] { editCellTip(); });
    addCommand(format, QStringLiteral("编辑单元格属性(&I)..."), QString(), nullptr);
    addCommand(format, QStringLiteral("画线/抹线(&D)..."), QStringLiteral("Format_DrawLines"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->DrawLineDlg();
    });
    addCommand(format, QStringLiteral("图片文件插入到单元格内"), QStringLiteral("Format_InsertPicture"),
               [this] { insertPicture(false); });
    addCommand(format, QStringLiteral("删除图片(&L)..."), QStringLiteral("Format_DeletePictures"),
               [this] { deletePictures(); });
    // The two flags of setPrintHidden follow the captions. The first is hidden (true) or shown;
    // the second is all cells (true) or the selection. refreshMenuState disables all four entries
    // on a read-only workbook.
    QMenu *print = format->addMenu(QStringLiteral("套打设置"));
    print->setObjectName(QStringLiteral("MenuPrintHide"));
    addCommand(print, QStringLiteral("设置单元格套打时为显示"), QStringLiteral("PrintShowCells"),
               [this] { setPrintHidden(false, false); });
    addCommand(print, QStringLiteral("设置单元格套打时为隐藏"), QStringLiteral("PrintHideCells"),
               [this] { setPrintHidden(true, false); });
    addCommand(print, QStringLiteral("将所有单元格设置成套打时为隐藏"), QStringLiteral("PrintHideAll"),
               [this] { setPrintHidden(true, true); });
    addCommand(print, QStringLiteral("将所有单元格设置成套打时为显示"), QStringLiteral("PrintShowAll"),
               [this] { setPrintHidden(false, true); });

    // 公式 (hidden): what it shares with visible commands works; the rest is not offered.
    auto *formula = new QMenu(QStringLiteral("公式(&M)"), this);
    formula->setObjectName(QStringLiteral("MenuFormula"));
    addCommand(formula, QStringLiteral("输入公式(&I)"), QStringLiteral("Formula_Input"), [this] { formulaInput(); });
    for (const char *caption : {"批量录入公式(&B)...", "填充公式序列(&S)", "定义单元显示公式(&D)...",
                                "定义单元颜色公式(&E)...", "公式列表(&L)..."})
        addCommand(formula, QString::fromUtf8(caption), QString(), nullptr);
    formula->addSeparator();
    addCommand(formula, QStringLiteral("审核公式(&A)..."), QStringLiteral("Formula_Audit"), [this] { auditFormulas(); });
    addCommand(formula, QStringLiteral("重算全表(&C)"), QStringLiteral("Formula_Recalculate"), [this] { recalculate(); });
    formula->menuAction()->setVisible(false);

    // 表页 (hidden).
    auto *sheets = new QMenu(QStringLiteral("表页(&S)"), this);
    sheets->setObjectName(QStringLiteral("MenuSheets"));
    addCommand(sheets, QStringLiteral("设置页签(&M)..."), QStringLiteral("Sheet_Rename"), [this] { renameSheet(); });
    // The entry is hidden, yet refreshMenuState still swaps its text between protect and unlock
    // for the current sheet.
    addCommand(sheets, QStringLiteral("表页保护(&P)..."), QStringLiteral("Sheet_Protect"), [this] { protectSheet(); })
        ->setVisible(false);
    addCommand(sheets, QStringLiteral("格式页排序(&S)..."), QStringLiteral("Sheet_Sort"), [this] { sortSheets(); });
    addCommand(sheets, QStringLiteral("数据页排序(&U)..."), QString(), nullptr);
    addCommand(sheets, QStringLiteral("删除表页(&D)..."), QStringLiteral("Sheet_Delete"), [this] { deleteSheet(); });
    sheets->menuAction()->setVisible(false);

    // The order here is the order MainMenuCell returns. Every menu refreshes its state each time
    // it is about to open, so changes made elsewhere show up.
    mMainMenus = {edit, view, format, formula, sheets};
    for (QMenu *menu : std::as_const(mMainMenus))
        connect(menu, &QMenu::aboutToShow, this, [this] { refreshMenuState(); });
    // The first refresh runs at once, so the menus hold real states before they are first shown.
    refreshMenuState();
    return mMainMenus;
}

// Compares the whole title, mnemonic included: "格式(&F)" matches but "格式" does not. Returns nullptr
// before MainMenuCell has run or when no title matches.
QMenu *TGridForm::mainMenu(const QString &caption) const
{
    for (QMenu *menu : mMainMenus)
        if (menu->title() == caption)
            return menu;
    return nullptr;
}

// Does nothing until the menus exist. `set` searches each menu and everything below it for the
// named action, applies the lambda to the first match and stops. A name found nowhere is skipped
// without error.
void TGridForm::refreshMenuState()
{
    if (mMainMenus.isEmpty())
        return;
    const cell::TCell *c = cell();
    const int sheet = c->GetCurSheet();
    auto set = [this](const char *name, auto apply) {
        for (QMenu *menu : std::as_const(mMainMenus))
            if (auto *a = menu->findChild<QAction *>(QString::fromLatin1(name))) {
                apply(a);
                return;
            }
    };
    set("Edit_Paste", [c](QAction *a) { a->setEnabled(c->AllowPaste); });
    for (const char *name : {"PrintShowCells", "PrintHideCells", "PrintHideAll", "PrintShowAll"})
        set(name, [c](QAction *a) { a->setEnabled(!c->WorkbookReadonly); });
    set("View_SheetLabel", [c](QAction *a) { a->setChecked(c->IsSheetLabelShown()); });
    set("View_HScroll", [c](QAction *a) { a->setChecked(c->IsHScrollShown()); });
    set("View_VScroll", [c](QAction *a) { a->setChecked(c->IsVScrollShown()); });
    set("View_LabelRow", [c, sheet](QAction *a) { a->setChecked(c->GetTopLabelState(sheet) == 1); });
    set("View_LabelCol", [c, sheet](QAction *a) { a->setChecked(c->GetSideLabelState(sheet) == 1); });
    set("Sheet_Protect", [c, sheet](QAction *a) {
        // The caption follows the same IsSheetProtected test that protectSheet uses to choose
        // between the unprotect and protect dialogs.
        a->setText(c->IsSheetProtected(sheet) ? QStringLiteral("表页解锁(&P)...") : QStringLiteral("表页保护(&P)..."));
    });
}

} // namespace lumora
