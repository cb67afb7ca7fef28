// TGridForm: the table page, its two main toolbars and the commands on them.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/model/CellStyle.h"
#include "cell/view/CellView.h"
#include "platform/MessageService.h"
#include "base/TDirServer.h"
#include "base/WindowMessages.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace lumora {

namespace {

QAction *addCommand(QToolBar *bar, const QString &caption, const QString &name,
                    bool checkable = false)
{
    QAction *a = bar->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    QString tip = caption;
    tip.remove(QLatin1Char('&'));
    a->setToolTip(tip);
    return a;
}

} // namespace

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
    layout->addWidget(mCellView, 1);

    // Printing without a printer goes to a PDF file the user names through the message
    // service, so that it can be answered like every other dialog.
    mCellView->pdfFileChooser = [this] {
        const QString label = cell()->GetSheetLabel(cell()->GetCurSheet());
        // The PDF goes beside the user's projects unless the user picks another folder.
        const QString folder = TDirServer::instance() ? TDirServer::instance()->UserPath() : QString();
        return Msg::saveFile(QStringLiteral("没有安装打印机，打印到 PDF 文件"), folder,
                             QStringLiteral("PDF 文件|*.pdf"),
                             (label.isEmpty() ? QStringLiteral("表格") : label)
                                 + QStringLiteral(".pdf"),
                             QStringLiteral("pdf"));
    };

    cell::CellDocument &doc = cell()->document();
    connect(&doc, &cell::CellDocument::changed, this, [this] { documentTouched(); });
    connect(doc.undoStack(), &QUndoStack::cleanChanged, this, [this] { documentTouched(); });
    // Grouped changes (paste, delete, formats) become undoable only when their group closes,
    // after the book announced them: the buttons follow the stack itself.
    connect(doc.undoStack(), &QUndoStack::canUndoChanged, this, [this] { refreshToolbarState(); });
    connect(doc.undoStack(), &QUndoStack::canRedoChanged, this, [this] { refreshToolbarState(); });
    connect(doc.undoStack(), &QUndoStack::indexChanged, this, [this] { refreshToolbarState(); });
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
    using cell::TCell;

    // Common commands.
    mToolBar1 = new QToolBar(QStringLiteral("常用"), page);
    mToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    mZoomBox = new QComboBox(mToolBar1);
    mZoomBox->setObjectName(QStringLiteral("显示比例"));
    mZoomBox->setToolTip(QStringLiteral("显示比例"));
    for (int z : {200, 150, 120, 100, 90, 80, 75, 60, 50, 25, 10})
        mZoomBox->addItem(QStringLiteral("%1%").arg(z));
    mZoomBox->setCurrentText(QStringLiteral("100%"));
    mToolBar1->addWidget(mZoomBox);
    connect(mZoomBox, &QComboBox::textActivated, this, [this](const QString &text) {
        // "n%": the view's zoom; the document is not changed by looking at it closer.
        if (text.size() < 2 || text.size() > 4)
            return;
        bool ok = false;
        const int n = text.left(text.size() - 1).toInt(&ok);
        if (ok)
            mCellView->setZoom(n);
    });
    mToolBar1->addSeparator();

    connect(addCommand(mToolBar1, QStringLiteral("复制单元格内容(&C)"), QStringLiteral("TB_Copy")),
            &QAction::triggered, this, [this] { mCellView->copy(); });
    connect(addCommand(mToolBar1, QStringLiteral("粘贴单元格内容(&P)"), QStringLiteral("TB_Paste")),
            &QAction::triggered, this, [this] {
                if (!refuseReadOnly())
                    mCellView->paste();
            });
    QAction *undo = addCommand(mToolBar1, QStringLiteral("后退"), QStringLiteral("TB_Undo"));
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QAction::triggered, this, [this] {
        if (refuseReadOnly())
            return;
        mCellView->commitEdit();
        cell()->Undo();
        refreshToolbarState();
    });
    QAction *redo = addCommand(mToolBar1, QStringLiteral("重做"), QStringLiteral("TB_Redo"));
    redo->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(redo, &QAction::triggered, this, [this] {
        if (refuseReadOnly())
            return;
        cell()->Redo();
        refreshToolbarState();
    });
    // The shortcuts act while the table page has the focus.
    page->addAction(undo);
    page->addAction(redo);
    mToolBar1->addSeparator();

    QAction *lock = addCommand(mToolBar1, QStringLiteral("锁定"), QStringLiteral("TB_Lock"), true);
    connect(lock, &QAction::triggered, this, [this, lock](bool nowChecked) {
        // The mark shows the state before the click: checked (read-only) cells become editable.
        const bool wasChecked = !nowChecked;
        if (!changeSelection(QStringLiteral("锁定"), [wasChecked](TCell *c, int col, int row, int s) {
                c->SetCellInput(col, row, s, wasChecked ? 1 : cell::InputReadOnly);
            }))
            lock->setChecked(wasChecked);
    });
    connect(addCommand(mToolBar1, QStringLiteral("设置组合(&M)"), QStringLiteral("TB_Merge")),
            &QAction::triggered, this, [this] {
                if (refuseReadOnly())
                    return;
                int c1, r1, c2, r2;
                cell()->GetSelectRange(c1, r1, c2, r2);
                if (c1 != c2 || r1 != r2)
                    cell()->MergeCells(c1, r1, c2, r2);
            });
    connect(addCommand(mToolBar1, QStringLiteral("取消组合(&U)"), QStringLiteral("TB_Unmerge")),
            &QAction::triggered, this, [this] {
                changeSelection(QStringLiteral("取消组合"), [](TCell *c, int col, int row, int s) {
                    int sc, sr, ec, er;
                    if (c->GetMergeRange(col, row, s, sc, sr, ec, er) == 1)
                        c->UnmergeCells(sc, sr, ec, er, s);
                });
            });

    // Text commands.
    mToolBar3 = new QToolBar(QStringLiteral("辅助"), page);
    mToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    mFontBox = new QFontComboBox(mToolBar3);
    mFontBox->setObjectName(QStringLiteral("FontName"));
    mFontBox->setToolTip(QStringLiteral("字体"));
    mToolBar3->addWidget(mFontBox);
    connect(mFontBox, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        if (mSyncingBoxes)
            return;
        const QString family = font.family();
        changeSelection(QStringLiteral("字体"), [family](TCell *c, int col, int row, int s) {
            const int index = c->FindFontIndex(family, 1);
            if (index >= 0)
                c->SetCellFont(col, row, s, index);
        });
    });
    mSizeBox = new QComboBox(mToolBar3);
    mSizeBox->setObjectName(QStringLiteral("FontSize"));
    mSizeBox->setToolTip(QStringLiteral("字号"));
    mSizeBox->setEditable(true);
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        mSizeBox->addItem(QString::number(size));
    mToolBar3->addWidget(mSizeBox);
    connect(mSizeBox, &QComboBox::textActivated, this, [this](const QString &text) {
        if (mSyncingBoxes)
            return;
        const int size = text.trimmed().toInt();  // 0 when unreadable: the cells refuse it
        if (size <= 0)
            return;
        changeSelection(QStringLiteral("字号"), [size](TCell *c, int col, int row, int s) {
            c->SetCellFontSize(col, row, s, size);
        });
    });
    mToolBar3->addSeparator();

    struct StyleCommand { const char *caption; const char *name; int bit; };
    const StyleCommand styles[] = {
        {"粗体", "TB_Bold", cell::FontBold},
        {"斜体", "TB_Italic", cell::FontItalic},
        {"下划线", "TB_Underline", cell::FontUnderline},
        {"删除线", "TB_StrikeOut", cell::FontStrikeOut},
    };
    for (const StyleCommand &sc : styles) {
        const int bit = sc.bit;
        const QString caption = QString::fromUtf8(sc.caption);
        connect(addCommand(mToolBar3, caption, QString::fromLatin1(sc.name), true),
                &QAction::triggered, this, [this, bit, caption] {
                    // The current cell decides: has it the style, every selected cell loses it.
                    const bool had = cell()->GetCellFontStyle(cell()->GetCurrentCol(),
                                                              cell()->GetCurrentRow(),
                                                              cell()->GetCurSheet())
                        & bit;
                    changeSelection(caption, [bit, had](TCell *c, int col, int row, int s) {
                        const int style = c->GetCellFontStyle(col, row, s);
                        c->SetCellFontStyle(col, row, s, had ? style & ~bit : style | bit);
                    });
                    refreshToolbarState();
                });
    }
    mToolBar3->addSeparator();

    struct AlignCommand { const char *caption; const char *name; int bit; int keep; };
    const AlignCommand aligns[] = {
        {"左对齐", "TB_AlignLeft", cell::AlignLeft, cell::AlignVerticalMask},
        {"居中", "TB_AlignCenter", cell::AlignHCenter, cell::AlignVerticalMask},
        {"右对齐", "TB_AlignRight", cell::AlignRight, cell::AlignVerticalMask},
        {"顶端对齐", "TB_AlignTop", cell::AlignTop, cell::AlignHorizontalMask},
        {"垂直居中", "TB_AlignMiddle", cell::AlignVCenter, cell::AlignHorizontalMask},
        {"底端对齐", "TB_AlignBottom", cell::AlignBottom, cell::AlignHorizontalMask},
    };
    for (const AlignCommand &ac : aligns) {
        const int bit = ac.bit;
        const int keep = ac.keep;
        const QString caption = QString::fromUtf8(ac.caption);
        connect(addCommand(mToolBar3, caption, QString::fromLatin1(ac.name), true),
                &QAction::triggered, this, [this, bit, keep, caption] {
                    changeSelection(caption, [bit, keep](TCell *c, int col, int row, int s) {
                        c->SetCellAlign(col, row, s, (c->GetCellAlign(col, row, s) & keep) | bit);
                    });
                    refreshToolbarState();
                });
    }
    mToolBar3->addSeparator();
    connect(addCommand(mToolBar3, QStringLiteral("折行显示"), QStringLiteral("TB_Wrap"), true),
            &QAction::triggered, this, [this] {
                changeSelection(QStringLiteral("折行显示"), [](TCell *c, int col, int row, int s) {
                    c->SetCellTextStyle(col, row, s, c->GetCellTextStyle(col, row, s) == 2 ? 0 : 2);
                });
                refreshToolbarState();
            });
}

QAction *TGridForm::toolAction(const QString &caption) const
{
    for (QToolBar *bar : {mToolBar1, mToolBar3})
        for (QAction *a : bar->actions())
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
}

bool TGridForm::refuseReadOnly()
{
    return refuseChange();
}

bool TGridForm::changeSelection(
    const QString &text, const std::function<void(cell::TCell *, int, int, int)> &change)
{
    if (refuseReadOnly())
        return false;
    cell::TCell *c = cell();
    mCellView->commitEdit();
    int c1, r1, c2, r2;
    c->GetSelectRange(c1, r1, c2, r2);
    if (c1 > c2 || r1 > r2)
        return false;
    const int sheet = c->GetCurSheet();
    c->BeginUndoGroup(text);
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col)
            change(c, col, row, sheet);
    c->EndUndoGroup();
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
        for (QToolBar *bar : {mToolBar1, mToolBar3})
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
    mSyncingBoxes = false;

    if (QAction *a = named("TB_Undo"))
        a->setEnabled(c->CanUndo());
    if (QAction *a = named("TB_Redo"))
        a->setEnabled(c->CanRedo());
    if (QAction *a = named("TB_Paste"))
        a->setEnabled(c->AllowPaste);
}

void TGridForm::documentTouched()
{
    refreshToolbarState();
    const bool modified = cell()->IsModified();
    if (modified != mLastModified) {
        mLastModified = modified;
        emit modifiedChanged(modified);
    }
}

} // namespace lumora
