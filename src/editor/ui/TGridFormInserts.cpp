// TGridForm: the cell area's menu, the inserts (special characters, pictures, seals, screen
// captures) and the template administrator's commands.
#include "editor/ui/TGridForm.h"

#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "base/WindowMessages.h"
#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/CellDefinitions.h"
#include "editor/WorkingFile.h"
#include "editor/ui/EditorHooks.h"
#include "editor/ui/TCameraForm.h"
#include "editor/ui/TPictureInsertForm.h"
#include "editor/ui/TPictureSizeForm.h"
#include "editor/ui/TSpecialCharForm.h"
#include "info/ui/TFRInput.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QMenu>

namespace lumora {

namespace {

constexpr int kReadOnlyInput = 5;

// This is false when the settings instance is missing, so the administrator entries stay hidden
// and editCellAttribute does nothing.
bool superMan()
{
    return TAppIni::instance() && TAppIni::instance()->SuperMan;
}

// The menu is the connection's context, so the command link ends when the menu is destroyed. The
// action is returned so a caller can name it, as the cell attribute entry does.
QAction *addEntry(QMenu *menu, const QString &caption, const std::function<void()> &run)
{
    QAction *a = menu->addAction(caption);
    if (run)
        QObject::connect(a, &QAction::triggered, menu, run);
    else
        a->setEnabled(false);  // the command comes with the editor's command set
    return a;
}

} // namespace

// Readers of a read-only workbook without the SuperMan flag get a new one-entry menu each time,
// which frees itself when closed. Everyone else gets the shared grid menu, which is kept for
// reuse.
QMenu *TGridForm::cellMenu()
{
    if (cell()->WorkbookReadonly && !superMan()) {
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        addEntry(menu, QStringLiteral("新建表单"), [] { AddFromTemplate(); });
        return menu;
    }
    return GridSelectionMenu();
}

// The menu is built once into mGridMenu. Every later call only refreshes the parts that depend on
// the mode and on the current cell.
QMenu *TGridForm::GridSelectionMenu()
{
    // findChildren searches the submenus too, so it reaches the administrator submenu's action and
    // the attribute entry inside the notes submenu.
    if (mGridMenu) {
        // Entries that depend on the mode.
        for (QAction *a : mGridMenu->findChildren<QAction *>())
            if (a->objectName() == QLatin1String("AdminMenu") || a->objectName() == QLatin1String("EditCellAttribute"))
                a->setVisible(superMan());
        if (mLineSpacingMenu) {
            // The entry whose caption equals the current cell's line spacing is checked. A spacing
            // outside 0 … 15 leaves no entry checked.
            const int spacing = cell()->GetCellLineSpace(cell()->GetCurrentCol(), cell()->GetCurrentRow(),
                                                         cell()->GetCurSheet());
            for (QAction *a : mLineSpacingMenu->actions())
                a->setChecked(a->text() == QString::number(spacing));
        }
        return mGridMenu;
    }
    QMenu *m = mGridMenu = new QMenu(this);
    m->setObjectName(QStringLiteral("GridSelectionMenu"));
    QMenu *admin = m->addMenu(QStringLiteral("表格管理员"));
    admin->menuAction()->setObjectName(QStringLiteral("AdminMenu"));
    // Without the project-information hook this entry gets a null command and shows disabled.
    addEntry(admin, QStringLiteral("链接常用术语(&W)"),
             editorHooks().pickProjectInformation ? std::function<void()>([this] { linkTerm(); }) : nullptr);
    addEntry(admin, QStringLiteral("链接为日期格式(&D)"), [this] { linkAsDate(); });
    addEntry(admin, QStringLiteral("重置所有单元格颜色"), [this] { resetAllCellColors(); });
    addEntry(admin, QStringLiteral("定义成下拉框(合格/不合格)"), [this] { defineQualifiedDropDown(); });
    addEntry(admin, QStringLiteral("合并单元格(多行内容相加)"), [this] { mergeCellsAddingLines(); });
    addEntry(admin, QStringLiteral("行列宽高后移一格"), [this] { shiftSizesForward(true); });
    addEntry(admin, QStringLiteral("行列宽高前移一格"), [this] { shiftSizesForward(false); });
    addEntry(admin, QStringLiteral("设置单元格下一个输入位置"), [this] { setNextInputPositions(); });
    admin->addSeparator();
    // These captions get no command, so addEntry shows them disabled.
    for (const char *caption : {"设置为条文区(绿)", "设置为自动填写区(蓝)", "设置为填写区(白)", "允许偏差标准选择框",
                                "定义成允许偏差测量值单元格", "定义成允许偏差合格率单元", "清除Tip"})
        addEntry(admin, QString::fromUtf8(caption), nullptr);

    addEntry(m, QStringLiteral("插入特殊符号(&Y)..."), [this] { insertSpecialCharacter(); });
    // The picker's returned text is appended to the current cell's string. Permission is checked
    // after the pick, so a refused change drops the chosen text.
    addEntry(m, QStringLiteral("工程信息及术语(&W)..."),
             editorHooks().pickProjectInformation ? std::function<void()>([this] {
                 const QString text = editorHooks().pickProjectInformation(this, nullptr);
                 if (text.isEmpty() || refuseChange())
                     return;
                 cell::TCell &c = *cell();
                 const int sheet = c.GetCurSheet(), col = c.GetCurrentCol(), row = c.GetCurrentRow();
                 if (c.GetCellInput(col, row, sheet) == kReadOnlyInput) {
                     Msg::error(QStringLiteral("单位格只读,不能修改内容"));
                     return;
                 }
                 c.SetCellString(col, row, sheet, c.GetCellString(col, row, sheet) + text);
             })
                                                  : nullptr);
    addEntry(m, QStringLiteral("刷新工程基本信息"), [this] { UpdataPJInfoExecute(); });
    m->addSeparator();
    // Mode 1 is replace mode, so findReplace checks refuseChange before it opens the dialog.
    addEntry(m, QStringLiteral("查找替换"), [this] { findReplace(1); });
    addEntry(m, QStringLiteral("复制单元格内容(&C)"), [this] { copyAsText(); });
    addEntry(m, QStringLiteral("粘贴单元格内容(&P)"), [this] { pasteAtCurrentCell(); });
    m->addSeparator();
    mLineSpacingMenu = m->addMenu(QStringLiteral("行间距"));
    addLineSpacingMenu(mLineSpacingMenu);
    QMenu *pictures = m->addMenu(QStringLiteral("图片"));
    addEntry(pictures, QStringLiteral("屏幕抓图"), [this] { startScreenCapture(); });
    addEntry(pictures, QStringLiteral("图片文件插入到单元格内"), [this] { insertPicture(false); });
    addEntry(pictures, QStringLiteral("盖章"), [this] { insertPicture(true); });
    addEntry(pictures, QStringLiteral("修改浮动图片尺寸"), [this] { resizeFloatingPicture(); });
    pictures->addSeparator();
    addEntry(pictures, QStringLiteral("设置单元格图片"), [this] { setCellPicture(); });
    QMenu *clear = m->addMenu(QStringLiteral("清除(&C)"));
    addEntry(clear, QStringLiteral("清除单元格内图片..."), [this] { deletePictures(); });
    // The three options go unchanged through clearCells to ClearRange over the clamped selection,
    // inside one undo group.
    addEntry(clear, QStringLiteral("清除文字(&C)"), [this] { clearCells(1); });
    addEntry(clear, QStringLiteral("清除格式(&F)"), [this] { clearCells(8); });
    addEntry(clear, QStringLiteral("清除全部(&A)"), [this] { clearCells(32); });
    clear->addSeparator();
    addEntry(clear, QStringLiteral("清除所有图片"), [this] { clearAllPictures(); });
    addEntry(clear, QStringLiteral("清理无用图形"), [this] { removeRedundantImages(); });
    m->addSeparator();
    QMenu *data = m->addMenu(QStringLiteral("数据"));
    addEntry(data, QStringLiteral("随机数据"), [this] { lotRandomData(); });
    addEntry(data, QStringLiteral("分项工程允许偏差评定"), [this] { lotEvaluatePage(); });
    QMenu *notes = m->addMenu(QStringLiteral("批注"));
    addEntry(notes, QStringLiteral("编辑批注(&T)..."), [this] { editCellTip(); });
    addEntry(notes, QStringLiteral("显示批注"), [this] { showCellTips(true); });
    addEntry(notes, QStringLiteral("隐藏批注"), [this] { showCellTips(false); });
    addEntry(notes, QStringLiteral("编辑单元属性"), [this] { editCellAttribute(); })
        ->setObjectName(QStringLiteral("EditCellAttribute"));
    addEntry(m, QStringLiteral("公式输入"), [this] { formulaInput(); });
    addEntry(m, QStringLiteral("填写日期:--年--月--日"), [this] {
        if (!refuseChange())
            showDateDialog();
    });
    m->addSeparator();
    addEntry(m, QStringLiteral("偏差标准设置"), [this] { lotDeviationSetting(); });
    addEntry(m, QStringLiteral("修改检验批允许偏差变量"), [this] { lotVariables(); });
    m->addSeparator();
    addEntry(m, QStringLiteral("单元格格式(&F)..."), [this] {
        // The cell format dialog runs only when startSheetCommand allows it. The document is
        // marked as touched afterwards, whatever the dialog changed.
        if (startSheetCommand()) {
            mCellView->CellPropertyDlg();
            documentTouched();
        }
    });
    // Calling itself once the menu is built runs the refresh branch, so the first showing also
    // gets correct visibility and line-spacing checks.
    return GridSelectionMenu();
}

void TGridForm::pasteAtCurrentCell()
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    // Any result other than 1 counts as a failed paste. The control's own reason is shown, or a
    // fixed message when it gives none.
    if (mCellView->Paste(c.GetCurrentCol(), c.GetCurrentRow(), 0, 1, 1) != 1) {
        const QString reason = mCellView->CommandLastError();
        Msg::error(reason.isEmpty() ? QStringLiteral("剪贴板中没有可以粘贴的内容") : reason);
    }
    // This runs after a failed paste as well as after a successful one.
    documentTouched();
}

void TGridForm::addLineSpacingMenu(QMenu *menu)
{
    // There are 16 checkable entries, for spacings 0 to 15. Each lambda captures its own spacing,
    // and the check marks are set by GridSelectionMenu, not here.
    for (int spacing = 0; spacing <= 15; ++spacing) {
        QAction *a = menu->addAction(QString::number(spacing));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, spacing] {
            // changeSelection receives a setter that applies this spacing to each cell it is
            // given.
            changeSelection(QStringLiteral("行间距"), [spacing](cell::TCell *c, int col, int row, int s) {
                c->SetCellLineSpace(col, row, s, spacing);
            });
        });
    }
}

// Inserts -----------------------------------------------------------------------------------------

void TGridForm::insertSpecialCharacter()
{
    if (refuseChange())
        return;
    const QString text = TSpecialCharForm::pick(this);
    if (text.isEmpty())
        return;
    cell::TCell &c = *cell();
    const int sheet = c.GetCurSheet(), col = c.GetCurrentCol(), row = c.GetCurrentRow();
    // The read-only test happens after the picker closes, so a choice made for a read-only cell is
    // silently dropped.
    if (c.GetCellInput(col, row, sheet) == kReadOnlyInput)
        return;  // inserts skip read-only cells, as typing does
    // Any pending in-cell edit is committed first, so the insert works on the current text.
    mCellView->commitEdit();
    c.InsertString(col, row, sheet, text);
}

void TGridForm::insertPicture(bool seal)
{
    if (refuseChange())
        return;
    mCellView->commitEdit();
    // A seal opens the dialog on the seal folder, or on "." when no folder is known. A plain
    // picture passes an empty folder.
    const QString sealFolder = seal && TDirServer::instance() ? TDirServer::instance()->Sealpath() : QString();
    TPictureInsertForm dialog(this, seal ? (sealFolder.isEmpty() ? QStringLiteral(".") : sealFolder) : QString());
    int c1, r1, c2, r2;
    cell()->GetSelectRange(c1, r1, c2, r2);
    dialog.target = cell();
    dialog.targetSheet = cell()->GetCurSheet();
    // The dialog gets the raw selection from the control as its target rectangle, unlike the
    // clamped range from selectionRange.
    dialog.targetSelection = QRect(QPoint(c1, r1), QPoint(c2, r2));
    dialog.exec();
}

void TGridForm::resizeFloatingPicture()
{
    if (refuseChange())
        return;
    cell::TCell &c = *cell();
    // A remembered floating image, with its own sheet, takes precedence. Otherwise the view's
    // selected floating image on the current sheet is used.
    const QString name = SelectFloatImagename.isEmpty() ? mCellView->selectedFloatImage() : SelectFloatImagename;
    const int sheet = SelectFloatImagename.isEmpty() ? c.GetCurSheet() : SelectFloatImageSheet;
    int x = 0, y = 0, w = 0, h = 0;
    // An empty name or a non-positive result from GetFloatImagePos both count as no image chosen.
    if (name.isEmpty() || c.GetFloatImagePos(sheet, name, x, y, w, h) <= 0) {
        Msg::hint(QStringLiteral("请先选择一个浮动图片"));
        return;
    }
    TPictureSizeForm dialog(QRect(x, y, w, h), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QRect r = dialog.geometryValue();
    c.MoveFloatImage(sheet, name, r.x(), r.y(), r.width(), r.height());
}

void TGridForm::startScreenCapture()
{
    // Only a read-only workbook blocks capture. The SuperMan flag does not lift this, and
    // refuseChange is not consulted.
    if (cell()->WorkbookReadonly) {
        Msg::error(QStringLiteral("不能修改只读表格!请先新建表格"));
        return;
    }
    // The camera form and its callback are created once and reused on every later call.
    if (!mCamera) {
        mCamera = new TCameraForm(this);
        mCamera->captured = [this](const QImage &image) {
            // Saved as PNG: a capture of a whole screen stays far below the picture limit.
            QString error;
            QByteArray png;
            {
                // The buffer is closed when this block ends, before png is handed to
                // WorkingFile::write.
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
            }
            const QString path = WorkingFile::write(QStringLiteral("myTemp.png"), png, &error);
            // An empty path means the write failed, and error holds the message to show.
            if (path.isEmpty()) {
                Msg::error(error);
                return;
            }
            TPictureInsertForm dialog(this);
            int c1, r1, c2, r2;
            cell()->GetSelectRange(c1, r1, c2, r2);
            dialog.target = cell();
            dialog.targetSheet = cell()->GetCurSheet();
            dialog.targetSelection = QRect(QPoint(c1, r1), QPoint(c2, r2));
            dialog.setFileName(path, true);
            QWidget *main = window();
            // The main window's state before the insert dialog is put back after it closes.
            const Qt::WindowStates state = main->windowState();
            dialog.exec();
            main->setWindowState(state);
        };
    }
    mCamera->show();
    mCamera->raise();
}

void TGridForm::editCellAttribute()
{
    if (!superMan() || refuseChange())
        return;
    cell::TCell &c = *cell();
    // The prompt starts with the current cell's note, and the answer is then written as the note
    // of each selected cell.
    const QString note = c.GetCellNote(c.GetCurrentCol(), c.GetCurrentRow(), c.GetCurSheet());
    const QString answer = TFRInput::ask(QStringLiteral("插入标柱"), QStringLiteral("请输入单元格属性"), note, this);
    changeSelection(QStringLiteral("编辑单元属性"), [&answer](cell::TCell *t, int col, int row, int s) {
        t->SetCellNote(col, row, s, answer);
    });
}

// Administrator commands --------------------------------------------------------------------------

void TGridForm::linkTerm()
{
    if (!editorHooks().pickProjectInformation || refuseChange())
        return;
    QString itemName;
    editorHooks().pickProjectInformation(this, &itemName);
    if (itemName.isEmpty())
        return;
    changeSelection(QStringLiteral("链接常用术语"), [&itemName](cell::TCell *c, int col, int row, int s) {
        c->SetCellNote(col, row, s, itemName);
    });
}

void TGridForm::linkAsDate()
{
    changeSelection(QStringLiteral("链接为日期格式"), [](cell::TCell *c, int col, int row, int s) {
        c->SetCellNote(col, row, s, QStringLiteral("日期"));
    });
}

void TGridForm::resetAllCellColors()
{
    if (refuseChange())
        return;
    cell::TCell &c = *cell();
    // The read-only colour is set before the undo group opens.
    c.RdonlyCellColor = 14737632;
    c.BeginUndoGroup(QStringLiteral("重置所有单元格颜色"));
    // Every cell of every sheet is visited. Only cells whose background is not already -1 are
    // written.
    for (int s = 0; s < c.GetTotalSheets(); ++s)
        for (int row = 0; row < c.GetRows(s); ++row)
            for (int col = 0; col < c.GetCols(s); ++col)
                if (c.GetCellBackColor(col, row, s) != -1)
                    c.SetCellBackColor(col, row, s, -1);
    c.EndUndoGroup();
}

void TGridForm::defineQualifiedDropDown()
{
    changeSelection(QStringLiteral("定义成下拉框"), [](cell::TCell *c, int col, int row, int s) {
        // The two items are separated by a newline. The 2 is passed as it stands.
        c->SetDroplistCell(col, row, s, 2, QStringLiteral("合格\n不合格"));
    });
}

void TGridForm::mergeCellsAddingLines()
{
    if (refuseChange())
        return;
    cell::TCell &c = *cell();
    mCellView->commitEdit();
    int c1, r1, c2, r2;
    c.GetSelectRange(c1, r1, c2, r2);
    const int s = c.GetCurSheet();
    QStringList texts;
    // The non-empty texts are gathered row by row, left to right, before MergeCells runs. For "A",
    // "", "B" the merged cell becomes "A\rB".
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col) {
            const QString t = c.GetCellString(col, row, s);
            if (!t.isEmpty())
                texts << t;
        }
    c.BeginUndoGroup(QStringLiteral("合并单元格"));
    c.MergeCells(c1, r1, c2, r2, s);
    // Line breaks between the texts only: no empty first line.
    c.SetCellString(c1, r1, s, texts.join(u'\r'));
    c.EndUndoGroup();
}

void TGridForm::shiftSizesForward(bool forward)
{
    if (refuseChange())
        return;
    cell::TCell &c = *cell();
    const int s = c.GetCurSheet();
    const int cols = c.GetCols(s), rows = c.GetRows(s);
    c.BeginUndoGroup(forward ? QStringLiteral("行列宽高后移一格") : QStringLiteral("行列宽高前移一格"));
    if (forward) {
        // Walking from the last column down reads each source before it is overwritten. Column 0
        // is never touched. With widths [a,b,c,d], forward gives [a,b,b,c] and backward gives
        // [a,c,d,d]. Rows shift the same way.
        for (int col = cols - 1; col >= 2; --col)
            c.SetColWidth(1, c.GetColWidth(1, col - 1, s), col, s);
        for (int row = rows - 1; row >= 2; --row)
            c.SetRowHeight(1, c.GetRowHeight(1, row - 1, s), row, s);
    } else {
        for (int col = 1; col <= cols - 2; ++col)
            c.SetColWidth(1, c.GetColWidth(1, col + 1, s), col, s);
        for (int row = 1; row <= rows - 2; ++row)
            c.SetRowHeight(1, c.GetRowHeight(1, row + 1, s), row, s);
    }
    c.EndUndoGroup();
}

void TGridForm::setNextInputPositions()
{
    if (refuseChange())
        return;
    // The work is done by CellDefinitions on the whole control, with no undo group opened here.
    CellDefinitions::setNextInputPositions(*cell());
}

} // namespace lumora
