// TGridForm: the table page, its common toolbar (ToolBar1) and the state the toolbars show.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/model/CellStyle.h"
#include "cell/view/CellView.h"
#include "base/WindowMessages.h"
#include "editor/ui/GridCommandParts.h"
#include "editor/ui/PrintTarget.h"
#include "media/ui/TFR_Vecad.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace lumora {

using namespace GridCommandParts;

QWidget *TGridForm::makeCellPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Cell_TabSheet"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mCellView = new cell::CellView(nullptr, page);
    mCellView->setObjectName(QStringLiteral("Cell1"));
    createToolBars(page);
    layout->addWidget(mToolBar1);
    layout->addWidget(mToolBar3);
    layout->addWidget(mToolBar2);
    layout->addWidget(mCellView, 1);

    // Printing without a printer goes to a PDF file the user names through the message
    // service, so that it can be answered like every other dialog.
    mCellView->pdfFileChooser = [this] {
        return PrintTarget::choosePdfFile(cell()->GetSheetLabel(cell()->GetCurSheet()));
    };

    cell::CellDocument &doc = cell()->document();
    connect(&doc, &cell::CellDocument::changed, this, [this] { documentTouched(); });
    connect(doc.undoStack(), &QUndoStack::cleanChanged, this, [this] { documentTouched(); });
    // Grouped changes (paste, delete, formats) become undoable only when their group closes,
    // after the book announced them: the buttons follow the stack itself.
    connect(doc.undoStack(), &QUndoStack::canUndoChanged, this, [this] { stackChanged(); });
    connect(doc.undoStack(), &QUndoStack::canRedoChanged, this, [this] { stackChanged(); });
    connect(doc.undoStack(), &QUndoStack::indexChanged, this, [this] { stackChanged(); });
    connect(mCellView, &cell::CellView::OnSelChanged, this, [this] { refreshToolbarState(); });
    connect(mCellView, &cell::CellView::OnSheetChanged, this, [this] { refreshToolbarState(); });
    // The events the cell definitions give a meaning (TGridFormCells.cpp); a double click on a
    // read-only table (a template or an example) asks the main window to add it to the project.
    connectCellEvents();
    installLotShortcuts(page);
    refreshToolbarState();
    return page;
}

void TGridForm::createToolBars(QWidget *page)
{
    createToolBar1(page);
    createToolBar3(page);
    createToolBar2(page);
    // The format toolbar is hidden by default; its barcode command also stands beside the
    // picture commands of the common toolbar (one action, shown in both places).
    QAction *barcode = mToolBar2->findChild<QAction *>(QStringLiteral("TB2_Barcode"));
    QAction *capture = mToolBar1->findChild<QAction *>(QStringLiteral("TB_ScreenCapture"));
    const QList<QAction *> common = mToolBar1->actions();
    const qsizetype at = common.indexOf(capture);
    if (barcode && at >= 0)
        mToolBar1->insertAction(common.value(at + 1), barcode);
}

void TGridForm::createToolBar1(QWidget *page)
{
    using cell::TCell;

    // Common commands.
    mToolBar1 = new QToolBar(QStringLiteral("常用"), page);
    mToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    mToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mZoomBox = new QComboBox(mToolBar1);
    mZoomBox->setObjectName(QStringLiteral("显示比例"));
    mZoomBox->setToolTip(QStringLiteral("显示比例"));
    mZoomBox->setEditable(true);
    mZoomBox->setMaximumWidth(72);
    for (int z : {200, 150, 120, 100, 90, 80, 75, 60, 50, 25, 10})
        mZoomBox->addItem(QStringLiteral("%1%").arg(z));
    mZoomBox->setCurrentText(QStringLiteral("100%"));
    mToolBar1->addWidget(mZoomBox);
    mZoomBox->setInsertPolicy(QComboBox::NoInsert);
    connect(mZoomBox, &QComboBox::textActivated, this, [this](const QString &text) {
        if (!mSyncingBoxes)
            setZoomText(text);
    });
    // Enter applies the typed text, whether it names an item or not: the box does not
    // activate an item that is already its current one. Applying a scale twice is harmless.
    connect(mZoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        setZoomText(mZoomBox->currentText());
    });
    mToolBar1->addSeparator();

    // Copy, cut and paste carry the cells' looks; the text copy is the menus' "复制单元格内容".
    addCommand(mToolBar1, QStringLiteral("复制"), QStringLiteral("TB_Copy"), [this] { copyWithFormats(); });
    addCommand(mToolBar1, QStringLiteral("剪切"), QStringLiteral("TB_Cut"), [this] { cutWithFormats(); });
    addCommand(mToolBar1, QStringLiteral("粘贴"), QStringLiteral("TB_Paste"), [this] { pasteCells(); });
    QAction *undo = addCommand(mToolBar1, QStringLiteral("后退"), QStringLiteral("TB_Undo"), [this] {
        if (refuseReadOnly())
            return;
        mCellView->commitEdit();
        beginBatch();
        cell()->Undo();
        endBatch();
        refreshToolbarState();
    });
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QAction *redo = addCommand(mToolBar1, QStringLiteral("重做"), QStringLiteral("TB_Redo"), [this] {
        if (refuseReadOnly())
            return;
        beginBatch();
        cell()->Redo();
        endBatch();
        refreshToolbarState();
    });
    redo->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcuts act while the table page has the focus; the 编辑 menu shows these actions.
    page->addAction(undo);
    page->addAction(redo);
    mToolBar1->addSeparator();

    // The order is that of use: what a clerk needs on every form comes first, so that at the
    // usual window width it stays in sight and only the rarely used commands at the end go to
    // the toolbar's overflow button.
    //
    // Borders: the preset's line style, then the lines to draw or erase.
    mBorderBox = new QComboBox(mToolBar1);
    mBorderBox->setObjectName(QStringLiteral("框线预设"));
    mBorderBox->setToolTip(QStringLiteral("框线预设"));
    for (const char *name : {"细线", "中线", "粗线", "划线", "点线", "点划线", "点点划线"})
        mBorderBox->addItem(QString::fromUtf8(name));
    mBorderBox->setMaximumWidth(84);
    mToolBar1->addWidget(mBorderBox);
    QMenu *draw = addDropDown(mToolBar1, QStringLiteral("画线"), QStringLiteral("PMenu_Draw"));
    const struct { const char *caption; int type; } draws[] = {
        {"画网格线", 4}, {"画框线", 5}, {"画单元格上线", 1}, {"画单元格下线", 3},
        {"画单元格左线", 0}, {"画单元格右线", 2}, {"画正斜线", 6}, {"画反斜线", 7},
    };
    for (const auto &d : draws) {
        const int type = d.type;
        addCommand(draw, QString::fromUtf8(d.caption), QStringLiteral("Draw%1").arg(type),
                   [this, type] { drawBorders(type); });
    }
    QMenu *erase = addDropDown(mToolBar1, QStringLiteral("抹线"), QStringLiteral("PMenu_Erase"));
    const char *const erases[] = {"抹网格线", "抹框线", "抹单元格左线", "抹单元格右线",
                                  "抹单元格上线", "抹单元格下线", "抹正斜线", "抹反斜线"};
    for (int type = 0; type < 8; ++type)
        addCommand(erase, QString::fromUtf8(erases[type]), QStringLiteral("Erase%1").arg(type),
                   [this, type] { eraseBorders(type); });
    mToolBar1->addSeparator();

    QAction *lock = addCommand(mToolBar1, QStringLiteral("锁定"), QStringLiteral("TB_Lock"), nullptr,
                               QString(), true);
    lock->setEnabled(true);
    connect(lock, &QAction::triggered, this, [this, lock](bool nowChecked) {
        // The mark shows the state before the click: checked (read-only) cells become editable.
        const bool wasChecked = !nowChecked;
        if (!changeSelection(QStringLiteral("锁定"), [wasChecked](TCell *c, int col, int row, int s) {
                c->SetCellInput(col, row, s, wasChecked ? 1 : cell::InputReadOnly);
            }))
            lock->setChecked(wasChecked);
    });
    addCommand(mToolBar1, QStringLiteral("格式刷"), QStringLiteral("TB_FormatPainter"), [this] {
        if (!refuseChange())
            mCellView->FormatPainter();
    });
    addCommand(mToolBar1, QStringLiteral("插入图片"), QStringLiteral("TB_InsertPicture"),
               [this] { insertPicture(false); }, QStringLiteral("图片"));
    QAction *capture = addCommand(mToolBar1, QStringLiteral("屏幕抓图"), QStringLiteral("TB_ScreenCapture"),
                                  [this] { startScreenCapture(); }, QStringLiteral("抓图"));
    capture->setShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+A")));
    capture->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    page->addAction(capture);
    mToolBar1->addSeparator();
    addCommand(mToolBar1, QStringLiteral("设置组合(&M)"), QStringLiteral("TB_Merge"), [this] { mergeSelection(); },
               QStringLiteral("组合"));
    addCommand(mToolBar1, QStringLiteral("取消组合(&U)"), QStringLiteral("TB_Unmerge"),
               [this] { unmergeSelection(); }, QStringLiteral("取消组合"));
    mToolBar1->addSeparator();

    QMenu *fill = addDropDown(mToolBar1, QStringLiteral("重复填充"), QStringLiteral("PMenu_Fill"), QStringLiteral("填充"));
    const struct { const char *caption; int option; } fills[] = {
        {"向下填充(&D)", 1}, {"向右填充(&R)", 2}, {"向上填充(&U)", 4}, {"向左填充(&L)", 8},
        {"重复填充(&P)", 16}, {"等差填充(&A)", 32}, {"等比填充(&G)", 64},
    };
    for (const auto &f : fills) {
        const int option = f.option;
        addCommand(fill, QString::fromUtf8(f.caption), QStringLiteral("Fill%1").arg(option),
                   [this, option] { fillCells(option); });
    }
    addCommand(mToolBar1, QStringLiteral("序列填充"), QStringLiteral("TB_FillSerial"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->FillSerialDlg();
    }, QStringLiteral("序列"));
    mToolBar1->addSeparator();
    // The drawing editor (one window for the program, kept between uses) puts its pictures into
    // this table's selection.
    addCommand(mToolBar1, QStringLiteral("插图"), QStringLiteral("TB_Drawing"), [this] {
        mCellView->commitEdit();
        media::ui::TFR_Vecad::instance(window())->showFor(cell());
        refreshToolbarState();
        mCellView->update();
    });
    addCommand(mToolBar1, QStringLiteral("查找替换"), QStringLiteral("TB_FindReplace"), [this] { findReplace(1); },
               QStringLiteral("查找"));
    addCommand(mToolBar1, QStringLiteral("公式输入"), QStringLiteral("TB_Formula"), [this] { formulaInput(); },
               QStringLiteral("公式"));
    addCommand(mToolBar1, QStringLiteral("显示行列标"), QStringLiteral("TB_Labels"), [this] { toggleLabels(); },
               QStringLiteral("行列标"));
    mToolBar1->addSeparator();
    addCommand(mToolBar1, QStringLiteral("背景网格线"), QStringLiteral("TB_GridLines"), [this] { toggleGridLines(); },
               QStringLiteral("网格线"));
    addCommand(mToolBar1, QStringLiteral("垂直分页线"), QStringLiteral("TB_ColBreak"),
               [this] { togglePageBreak(true); }, QStringLiteral("竖分页"));
    addCommand(mToolBar1, QStringLiteral("水平分页线"), QStringLiteral("TB_RowBreak"),
               [this] { togglePageBreak(false); }, QStringLiteral("横分页"));
    addCommand(mToolBar1, QStringLiteral("显示/隐藏分页符"), QStringLiteral("TB_ShowBreaks"),
               [this] { togglePageBreakDisplay(); }, QStringLiteral("分页符"));
}

QAction *TGridForm::toolAction(const QString &caption) const
{
    for (QToolBar *bar : {mToolBar1, mToolBar3, mToolBar2})
        for (QAction *a : bar->actions())
            if (a->text() == caption)
                return a;
    return nullptr;
}

QAction *TGridForm::commandAction(const QString &caption) const
{
    // The toolbars first, then their drop-down menus.
    if (QAction *a = toolAction(caption))
        return a;
    for (QToolBar *bar : {mToolBar1, mToolBar3, mToolBar2})
        for (QMenu *menu : bar->findChildren<QMenu *>())
            for (QAction *a : menu->actions())
                if (a->text() == caption)
                    return a;
    return nullptr;
}

void TGridForm::Enabletoolbar(bool value)
{
    for (QToolBar *bar : {mToolBar1, mToolBar3}) {
        bar->setVisible(value);
        bar->setEnabled(value);
    }
    // The format toolbar keeps the visibility the toolbar dialog gave it.
    mToolBar2->setEnabled(value);
}

bool TGridForm::refuseReadOnly()
{
    return refuseChange();
}

bool TGridForm::changeSelection(
    const QString &text, const std::function<void(cell::TCell *, int, int, int)> &change)
{
    int c1, r1, c2, r2;
    if (refuseReadOnly() || !selectionRange(c1, r1, c2, r2))
        return false;
    cell::TCell *c = cell();
    mCellView->commitEdit();
    const int sheet = c->GetCurSheet();
    beginBatch();
    c->BeginUndoGroup(text);
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col)
            change(c, col, row, sheet);
    c->EndUndoGroup();
    endBatch();
    return true;
}

void TGridForm::refreshToolbarState()
{
    const cell::TCell *c = cell();
    const int col = c->GetCurrentCol();
    const int row = c->GetCurrentRow();
    const int sheet = c->GetCurSheet();
    const int style = c->GetCellFontStyle(col, row, sheet);
    const int align = c->GetCellAlign(col, row, sheet);
    const struct { const char *name; bool on; } marks[] = {
        {"TB_Bold", bool(style & cell::FontBold)},
        {"TB_Italic", bool(style & cell::FontItalic)},
        {"TB_Underline", bool(style & cell::FontUnderline)},
        {"TB_StrikeOut", bool(style & cell::FontStrikeOut)},
        {"TB_AlignLeft", bool(align & cell::AlignLeft)},
        {"TB_AlignCenter", bool(align & cell::AlignHCenter)},
        {"TB_AlignRight", bool(align & cell::AlignRight)},
        {"TB_AlignTop", bool(align & cell::AlignTop)},
        {"TB_AlignMiddle", bool(align & cell::AlignVCenter)},
        {"TB_AlignBottom", bool(align & cell::AlignBottom)},
        {"TB_Wrap", c->GetCellTextStyle(col, row, sheet) == 2},
        {"TB_Lock", c->GetCellInput(col, row, sheet) == cell::InputReadOnly},
    };
    auto named = [this](const char *name) -> QAction * {
        const QString id = QString::fromLatin1(name);
        for (QToolBar *bar : {mToolBar1, mToolBar3, mToolBar2})
            if (auto *a = bar->findChild<QAction *>(id))
                return a;
        return nullptr;
    };
    for (const auto &m : marks)
        if (QAction *a = named(m.name))
            a->setChecked(m.on);

    mSyncingBoxes = true;
    const QString font = c->GetFontName(c->GetCellFont(col, row, sheet));
    // The box shows the document's own name (宋体), not the installed font standing in for it.
    const QString shown = font.isEmpty() ? QStringLiteral("宋体") : font;
    mFontBox->setCurrentFont(QFont(shown));
    mFontBox->setEditText(shown);
    const int size = c->GetCellFontSize(col, row, sheet);
    mSizeBox->setCurrentText(QString::number(size > 0 ? size : 10));
    // The zoom box shows the sheet's own scale.
    const int zoom = c->GetZoomScale(sheet);
    mZoomBox->setCurrentText(QStringLiteral("%1%").arg(zoom > 0 ? zoom : 100));
    mSyncingBoxes = false;

    if (QAction *a = named("TB_Undo"))
        a->setEnabled(c->CanUndo());
    if (QAction *a = named("TB_Redo"))
        a->setEnabled(c->CanRedo());
    if (QAction *a = named("TB_Paste"))
        a->setEnabled(c->AllowPaste);
    refreshMenuState();
}

void TGridForm::stackChanged()
{
    if (mBatch > 0)
        mTouched = true;
    else
        refreshToolbarState();
}

void TGridForm::endBatch()
{
    if (--mBatch > 0 || !mTouched)
        return;
    mTouched = false;
    documentTouched();
}

void TGridForm::documentTouched()
{
    if (mBatch > 0) {
        mTouched = true;
        return;
    }
    refreshToolbarState();
    const bool modified = cell()->IsModified();
    if (modified != mLastModified) {
        mLastModified = modified;
        emit modifiedChanged(modified);
    }
}

} // namespace lumora
