// TGridForm: the auxiliary toolbar (ToolBar3: fonts, styles, alignments, colours, marks and
// characters) and the format toolbar (ToolBar2: rows, columns, merges, formulas), hidden until
// the toolbar dialog shows it.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/model/CellStyle.h"
#include "cell/view/CellView.h"
#include "editor/ui/GridCommandParts.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace lumora {

using namespace GridCommandParts;

// Builds ToolBar3 as a child of `page` and keeps its font and size boxes in mFontBox and mSizeBox.
// Most commands call changeSelection with a caption and a lambda that it calls with the table, a
// column, a row and a sheet. The per-cell rule lives in that lambda, and the loop over cells lives
// in changeSelection. The remaining buttons hand off to form methods such as toggleWrap or
// insertMark.
void TGridForm::createToolBar3(QWidget *page)
{
    using cell::TCell;

    mToolBar3 = new QToolBar(QStringLiteral("辅助"), page);
    mToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    mToolBar3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mFontBox = new QFontComboBox(mToolBar3);
    mFontBox->setObjectName(QStringLiteral("FontName"));
    mFontBox->setToolTip(QStringLiteral("字体"));
    mFontBox->setMaximumWidth(130);
    mToolBar3->addWidget(mFontBox);
    // currentFontChanged also fires when code sets the box. While mSyncingBoxes is set, the
    // handler returns before it touches any cell, so filling the box from the current cell cannot
    // rewrite the selection.
    connect(mFontBox, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        if (mSyncingBoxes)
            return;
        const QString family = font.family();
        changeSelection(QStringLiteral("字体"), [family](TCell *c, int col, int row, int s) {
            // The family is looked up in the table's font list. A cell's font is replaced only for
            // an index of 0 or more; a negative result leaves every cell as it is.
            const int index = c->FindFontIndex(family, 1);
            if (index >= 0)
                c->SetCellFont(col, row, s, index);
        });
    });
    mSizeBox = new QComboBox(mToolBar3);
    mSizeBox->setObjectName(QStringLiteral("FontSize"));
    mSizeBox->setToolTip(QStringLiteral("字号"));
    // The box is editable so that any size can be typed. NoInsert (below) keeps typed sizes out of
    // the list, so the list stays the fixed set of sizes.
    mSizeBox->setEditable(true);
    mSizeBox->setMaximumWidth(60);
    // Up to the largest size a document holds (StyleBounds::kMaxFontSize).
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 128, 200,
                     300, 400})
        mSizeBox->addItem(QString::number(size));
    mToolBar3->addWidget(mSizeBox);
    mSizeBox->setInsertPolicy(QComboBox::NoInsert);
    // Picking an item from the list arrives here as its text. The mSyncingBoxes guard keeps code
    // that sets the box from applying a size.
    connect(mSizeBox, &QComboBox::textActivated, this, [this](const QString &text) {
        if (!mSyncingBoxes)
            setFontSizeText(text);
    });
    // Enter applies the typed size, whether it names an item or not: the box does not activate
    // an item that is already its current one. A size applied twice changes nothing the second
    // time, and a change that changes nothing is no undo step.
    connect(mSizeBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // There is no mSyncingBoxes guard here: QLineEdit emits returnPressed only for a Return
        // key press, never when code sets the text.
        setFontSizeText(mSizeBox->currentText());
    });
    mToolBar3->addSeparator();

    // Each entry gives a menu caption, an object name, one font-style bit and the short text for
    // the button.
    struct StyleCommand { const char *caption; const char *name; int bit; const char *shortText; };
    const StyleCommand styles[] = {
        {"粗体", "TB_Bold", cell::FontBold, "B"},
        {"斜体", "TB_Italic", cell::FontItalic, "I"},
        {"下划线", "TB_Underline", cell::FontUnderline, "U"},
        {"删除线", "TB_StrikeOut", cell::FontStrikeOut, "S"},
    };
    for (const StyleCommand &sc : styles) {
        const int bit = sc.bit;
        const QString caption = QString::fromUtf8(sc.caption);
        // The lambda captures `bit` and `caption` by value, because `sc` is a loop reference that
        // ends with the loop.
        addCommand(mToolBar3, caption, QString::fromLatin1(sc.name), [this, bit, caption] {
            // The current cell decides: has it the style, every selected cell loses it.
            const bool had = cell()->GetCellFontStyle(cell()->GetCurrentCol(), cell()->GetCurrentRow(),
                                                      cell()->GetCurSheet())
                & bit;
            // `had` is read once from the current cell, before any cell changes, so every selected
            // cell moves the same way. For example, if the current cell is bold, a cell with
            // Bold|Italic becomes Italic and a plain cell stays plain. If the current cell is not
            // bold, every selected cell gains Bold.
            changeSelection(caption, [bit, had](TCell *c, int col, int row, int s) {
                const int style = c->GetCellFontStyle(col, row, s);
                c->SetCellFontStyle(col, row, s, had ? style & ~bit : style | bit);
            });
            // The toolbar state is refreshed after the change so the buttons show the current
            // cell's new style.
            refreshToolbarState();
        }, QString::fromLatin1(sc.shortText), true);
    }
    mToolBar3->addSeparator();

    // `keep` is the mask of the other axis. A horizontal command keeps the vertical bits, and a
    // vertical command keeps the horizontal bits.
    struct AlignCommand { const char *caption; const char *name; int bit; int keep; const char *shortText; };
    const AlignCommand aligns[] = {
        {"左对齐", "TB_AlignLeft", cell::AlignLeft, cell::AlignVerticalMask, "左"},
        {"居中", "TB_AlignCenter", cell::AlignHCenter, cell::AlignVerticalMask, "中"},
        {"右对齐", "TB_AlignRight", cell::AlignRight, cell::AlignVerticalMask, "右"},
        {"顶端对齐", "TB_AlignTop", cell::AlignTop, cell::AlignHorizontalMask, "上"},
        {"垂直居中", "TB_AlignMiddle", cell::AlignVCenter, cell::AlignHorizontalMask, "正中"},
        {"底端对齐", "TB_AlignBottom", cell::AlignBottom, cell::AlignHorizontalMask, "下"},
    };
    for (const AlignCommand &ac : aligns) {
        const int bit = ac.bit;
        const int keep = ac.keep;
        const QString caption = QString::fromUtf8(ac.caption);
        addCommand(mToolBar3, caption, QString::fromLatin1(ac.name), [this, bit, keep, caption] {
            changeSelection(caption, [bit, keep](TCell *c, int col, int row, int s) {
                // Only the bits in `keep` survive before the new bit is ORed in. For example, with
                // "居中" a cell at AlignRight|AlignBottom keeps AlignBottom and gets AlignHCenter,
                // so its vertical alignment is untouched.
                c->SetCellAlign(col, row, s, (c->GetCellAlign(col, row, s) & keep) | bit);
            });
            refreshToolbarState();
        }, QString::fromUtf8(ac.shortText), true);
    }
    mToolBar3->addSeparator();
    addCommand(mToolBar3, QStringLiteral("折行显示"), QStringLiteral("TB_Wrap"), [this] { toggleWrap(); },
               QStringLiteral("折行"), true);
    addCommand(mToolBar3, QStringLiteral("数字加框(&B)"), QStringLiteral("TB_BoxNumbers"), [this] { boxNumbers(); },
               QStringLiteral("加框"));
    addCommand(mToolBar3, QStringLiteral("文字方向"), QStringLiteral("TB_Orientation"),
               [this] { rotateTextDirection(); }, QStringLiteral("方向"));
    addCommand(mToolBar3, QStringLiteral("背景颜色"), QStringLiteral("TB_BackColor"),
               [this] { setCellColors(true); }, QStringLiteral("底色"));
    addCommand(mToolBar3, QStringLiteral("文字颜色"), QStringLiteral("TB_TextColor"),
               [this] { setCellColors(false); }, QStringLiteral("字色"));
    mToolBar3->addSeparator();
    // The date dialog opens only when refuseChange() allows a change. Otherwise nothing opens.
    addCommand(mToolBar3, QStringLiteral("填写日期:--年--月--日"), QStringLiteral("TB_Date"), [this] {
        if (!refuseChange())
            showDateDialog();
    }, QStringLiteral("日期"));

    QMenu *figures = addDropDown(mToolBar3, QStringLiteral("插入三角,圆圈等图形"), QStringLiteral("PMenu_Figures"),
                                 QStringLiteral("图形"));
    // Each `kind` is passed to insertMark unchanged and also forms the object name, for example
    // "Mark5".
    const struct { const char *caption; int kind; } marks[] = {
        {"插入三角(&T)", 1}, {"插入圆形(&Y)", 2}, {"插入方形(&F)", 5}, {"插入册除线", 6},
    };
    for (const auto &m : marks) {
        const int kind = m.kind;
        addCommand(figures, QString::fromUtf8(m.caption), QStringLiteral("Mark%1").arg(kind),
                   [this, kind] { insertMark(kind); });
    }
    figures->addSeparator();
    addCommand(figures, QStringLiteral("画正斜线"), QStringLiteral("FigureRising"), [this] { drawBorders(6); });
    addCommand(figures, QStringLiteral("画反斜线"), QStringLiteral("FigureFalling"), [this] { drawBorders(7); });
    figures->addSeparator();
    addCommand(figures, QStringLiteral("清除图片"), QStringLiteral("FigureClear"), [this] { clearCellPictures(); });

    QMenu *chars = addDropDown(mToolBar3, QStringLiteral("插入常用字符"), QStringLiteral("PMenu_Chars"),
                               QStringLiteral("字符"));
    addCommand(chars, QStringLiteral("插入特殊符号"), QStringLiteral("CharSpecial"), [this] { insertSpecialCharacter(); });
    // The order is: refuse a locked table first, then commit the edit that is open in the view,
    // then open the view's symbol dialog. The menu's "插入系统符号" entry runs the same three steps.
    addCommand(chars, QStringLiteral("插入系统符号"), QStringLiteral("CharSystem"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->InsertSpecialCharDlg();
    });
    chars->addSeparator();
    // `n` numbers the entries in order, "Char0" to "Char5", because the texts themselves cannot
    // serve as ASCII object names.
    int n = 0;
    for (const char *text : {"√", "×", "／", "合格", "不合格", "符合要求"}) {
        const QString t = QString::fromUtf8(text);
        // `t` is captured by value, so each entry inserts its own text after the loop's
        // temporaries are gone.
        addCommand(chars, t, QStringLiteral("Char%1").arg(n++), [this, t] { insertCommonText(t); });
    }
    chars->addSeparator();
    addCommand(chars, QStringLiteral("清除文字"), QStringLiteral("CharClear"), [this] { clearCellTexts(); });
    // Superscript and subscript sit on the toolbar itself, after the characters drop-down.
    addCommand(mToolBar3, QStringLiteral("上标"), QStringLiteral("TB_Sup"), [this] { insertScript(true); });
    addCommand(mToolBar3, QStringLiteral("下标"), QStringLiteral("TB_Sub"), [this] { insertScript(false); });
}

// Builds ToolBar2 as a hidden child of `page`. Most buttons call the row, column and sheet
// commands that take a `cols` flag (true means columns). Each of those commands makes its own
// refuse and commit checks.
void TGridForm::createToolBar2(QWidget *page)
{
    mToolBar2 = new QToolBar(QStringLiteral("格式"), page);
    mToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    mToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mToolBar2->hide();
    QToolBar *b = mToolBar2;
    addCommand(b, QStringLiteral("插入表列"), QStringLiteral("TB2_InsertCol"), [this] { insertLines(true); }, QStringLiteral("插列"));
    addCommand(b, QStringLiteral("插入表行"), QStringLiteral("TB2_InsertRow"), [this] { insertLines(false); }, QStringLiteral("插行"));
    addCommand(b, QStringLiteral("追加表列"), QStringLiteral("TB2_AppendCol"), [this] { appendLines(true); }, QStringLiteral("加列"));
    addCommand(b, QStringLiteral("追加表行"), QStringLiteral("TB2_AppendRow"), [this] { appendLines(false); }, QStringLiteral("加行"));
    addCommand(b, QStringLiteral("删除表列"), QStringLiteral("TB2_DeleteCol"), [this] { deleteLines(true); }, QStringLiteral("删列"));
    addCommand(b, QStringLiteral("删除表行"), QStringLiteral("TB2_DeleteRow"), [this] { deleteLines(false); }, QStringLiteral("删行"));
    // endSheetAtCurrentCell sets the sheet to end at the current cell, so the sheet is resized
    // rather than one line inserted.
    addCommand(b, QStringLiteral("设置表格大小"), QStringLiteral("TB2_EndSheet"), [this] { endSheetAtCurrentCell(); },
               QStringLiteral("表格大小"));
    b->addSeparator();
    addCommand(b, QStringLiteral("组合单元格"), QStringLiteral("TB2_Merge"), [this] { mergeSelection(); }, QStringLiteral("组合"));
    addCommand(b, QStringLiteral("取消组合单元"), QStringLiteral("TB2_Unmerge"), [this] { unmergeSelection(); },
               QStringLiteral("取消组合"));
    // mergeEachLine(false) backs "行组合" and mergeEachLine(true) backs "列组合", following the same
    // `cols` convention.
    addCommand(b, QStringLiteral("行组合"), QStringLiteral("TB2_MergeRows"), [this] { mergeEachLine(false); });
    addCommand(b, QStringLiteral("列组合"), QStringLiteral("TB2_MergeCols"), [this] { mergeEachLine(true); });
    b->addSeparator();
    addCommand(b, QStringLiteral("重算全表公式"), QStringLiteral("TB2_Recalculate"), [this] { recalculate(); },
               QStringLiteral("重算"));
    addCommand(b, QStringLiteral("审核全表"), QStringLiteral("TB2_Audit"), [this] { auditFormulas(); }, QStringLiteral("审核"));
    b->addSeparator();
    addCommand(b, QStringLiteral("设置只读"), QStringLiteral("TB2_ReadOnly"), [this] { setSelectionReadOnly(); },
               QStringLiteral("只读"));
    // Option 16 is the same value the menu's "重复填充(&P)" entry passes to fillCells, but the two are
    // separate actions.
    addCommand(b, QStringLiteral("重复填充"), QStringLiteral("TB2_Repeat"), [this] { fillCells(16); });
    addCommand(b, QStringLiteral("序列填充"), QStringLiteral("TB2_FillSerial"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->FillSerialDlg();
    });
    addCommand(b, QStringLiteral("日期"), QStringLiteral("TB2_Date"), [this] {
        if (!refuseChange())
            showDateDialog();
    });
    // addCommand returns the action it made. This one has no command and is hidden at once.
    addCommand(b, QStringLiteral("时间"), QStringLiteral("TB2_Time"), nullptr)->setVisible(false);
    b->addSeparator();
    // Like the other dialogs here, the hyperlink dialog opens only after the refuse check and
    // after the open edit is committed.
    addCommand(b, QStringLiteral("超级链接"), QStringLiteral("TB2_Hyperlink"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->HyperlinkDlg();
    });
    addCommand(b, QStringLiteral("插入图片"), QStringLiteral("TB2_InsertPicture"), [this] { insertPicture(false); });
    addCommand(b, QStringLiteral("插入条形码"), QStringLiteral("TB2_Barcode"), [this] {
        if (refuseChange())
            return;
        mCellView->commitEdit();
        mCellView->WzdBarCodeDlg();
    }, QStringLiteral("条形码"));
    b->addSeparator();
    // Entries without a command of their own stay disabled.
    for (const char *caption : {"审核当前数据页", "审核当前格式页", "横向求和", "纵向求和", "双向求和",
                                "等于上一页的本单元格", "等于下一页的本单元格", "设置汇总公式"})
        addCommand(b, QString::fromUtf8(caption), QString(), nullptr);
}

} // namespace lumora
