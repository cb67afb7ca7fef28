/*
 * Cell format dialog of the TCell control, with pages for number format, alignment, font, borders,
 * fill and input kind, applied to the selection on the current sheet. The constructor fixes the
 * sheet, the current cell and the selection rectangle, builds the pages, and calls readCell.
 * readCell fills the mPreset snapshot from the engine and sets the widgets from it. On OK,
 * acceptable checks the drop-down items. apply then compares each widget with mPreset and writes
 * only what differs to every cell of the selection, inside one DialogUndoStep. Single values come
 * from the current cell, while style bits, wrap and borders are counted over the selection and
 * shown as partial when mixed.
 */
#include "cell/view/CellPropertyDialog.h"

#include "cell/TCell.h"
#include "cell/model/CellData.h"
#include "cell/model/CellStyle.h"
#include "cell/model/Limits.h"
#include "cell/view/ColorButton.h"
#include "cell/view/DialogUndoStep.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

// Number kinds in the document's numbering.
const char *const kNumberKinds[] = {"常规", "数值", "千分位", "百分比", "科学计数",
                                    "货币", "日期", "文本", "中文大写", "时间"};
// Font style bits in the same order as the four style check boxes, so index i links a box to its
// bit.
const int kStyleBits[4] = {FontBold, FontItalic, FontUnderline, FontStrikeOut};

QCheckBox *presetBox(QCheckBox *box, Qt::CheckState state)
{
    // Tristate only for a mixed preset, so the partial state is offered only where the selection
    // really is mixed.
    box->setTristate(state == Qt::PartiallyChecked);
    box->setCheckState(state);
    return box;
}

Qt::CheckState stateOf(int on, int total)
{
    // Maps how many of total cells have a property to a check state: 3 of 6 gives
    // PartiallyChecked, 0 of 6 Unchecked.
    return on == 0 ? Qt::Unchecked : on == total ? Qt::Checked : Qt::PartiallyChecked;
}

} // namespace

CellPropertyDialog::CellPropertyDialog(TCell *cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("单元格格式"));
    mSheet = cell->GetCurSheet();
    // The current cell is kept at column and row 1 or more.
    mCol = qMax(1, cell->GetCurrentCol());
    mRow = qMax(1, cell->GetCurrentRow());
    cell->GetSelectRange(mCol1, mRow1, mCol2, mRow2);
    // A missing or inverted selection is replaced by the current cell alone.
    if (mCol1 < 1 || mRow1 < 1 || mCol2 < mCol1 || mRow2 < mRow1)
        mCol1 = mCol2 = mCol, mRow1 = mRow2 = mRow;
    // The selection stays inside the sheet.
    mCol2 = qMin(mCol2, cell->GetCols(mSheet) - 1);
    mRow2 = qMin(mRow2, cell->GetRows(mSheet) - 1);

    mPages = new QTabWidget;
    mPages->addTab(numberPage(), QStringLiteral("数字"));
    mPages->addTab(alignPage(), QStringLiteral("对齐"));
    mPages->addTab(fontPage(), QStringLiteral("字体"));
    mPages->addTab(borderPage(), QStringLiteral("边框"));
    mPages->addTab(patternPage(), QStringLiteral("图案"));
    mPages->addTab(protectPage(), QStringLiteral("保护"));
    // readCell runs after every page is built, because it sets widgets on all of them.
    readCell();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // An unacceptable drop-down list keeps the dialog open; acceptable has already shown the
        // reason.
        if (!acceptable())
            return;
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mPages);
    layout->addWidget(buttons);
}

// The input radio button with id 0-3, as registered in protectPage.
QRadioButton *CellPropertyDialog::inputButton(int kind) const
{
    return qobject_cast<QRadioButton *>(mInput->button(kind));
}

QWidget *CellPropertyDialog::numberPage()
{
    auto *page = new QWidget;
    mNumKind = new QListWidget;
    // The list rows follow kNumberKinds, so a row index is the document's number type.
    for (const char *name : kNumberKinds)
        mNumKind->addItem(QString::fromUtf8(name));
    mDecimals = new QSpinBox;
    // -1 keeps the digits as entered.
    mDecimals->setRange(-1, StyleBounds::kMaxDecimals);
    // The special text is shown for the minimum, -1.
    mDecimals->setSpecialValueText(QStringLiteral("按输入"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("小数位数:"), mDecimals);
    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    // The label sits on the list and the decimals at the top, whatever the dialog's height.
    left->addWidget(new QLabel(QStringLiteral("分类:")));
    left->addWidget(mNumKind, 1);
    layout->addLayout(left, 1);
    layout->addLayout(form);
    layout->setAlignment(form, Qt::AlignTop);
    return page;
}

QWidget *CellPropertyDialog::alignPage()
{
    auto *page = new QWidget;
    mHAlign = new QComboBox;
    // Item data carry the alignment flags, so findData and currentData convert between flags and
    // rows.
    mHAlign->addItem(QStringLiteral("靠左"), AlignLeft);
    mHAlign->addItem(QStringLiteral("居中"), AlignHCenter);
    mHAlign->addItem(QStringLiteral("靠右"), AlignRight);
    mVAlign = new QComboBox;
    mVAlign->addItem(QStringLiteral("靠上"), AlignTop);
    mVAlign->addItem(QStringLiteral("居中"), AlignVCenter);
    mVAlign->addItem(QStringLiteral("靠下"), AlignBottom);
    mWrap = new QCheckBox(QStringLiteral("自动换行"));
    mOrientation = new QComboBox;
    // Orientation values 1-4 are carried as data. A stored value not listed leaves no row
    // selected, and apply then skips orientation.
    mOrientation->addItem(QStringLiteral("水平"), 1);
    mOrientation->addItem(QStringLiteral("竖排"), 2);
    mOrientation->addItem(QStringLiteral("向左旋转"), 3);
    mOrientation->addItem(QStringLiteral("向右旋转"), 4);
    mLineSpacing = new QSpinBox;
    mLineSpacing->setRange(0, StyleBounds::kMaxLineSpacing);
    mLineSpacing->setSuffix(QStringLiteral(" 磅"));
    auto *align = new QGroupBox(QStringLiteral("文本对齐方式"));
    auto *alignForm = new QFormLayout(align);
    alignForm->addRow(QStringLiteral("水平对齐:"), mHAlign);
    alignForm->addRow(QStringLiteral("垂直对齐:"), mVAlign);
    auto *control = new QGroupBox(QStringLiteral("文本控制"));
    auto *controlForm = new QFormLayout(control);
    controlForm->addRow(mWrap);
    controlForm->addRow(QStringLiteral("文字方向:"), mOrientation);
    controlForm->addRow(QStringLiteral("行间距:"), mLineSpacing);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(align);
    layout->addWidget(control);
    layout->addStretch();
    return page;
}

QWidget *CellPropertyDialog::fontPage()
{
    auto *page = new QWidget;
    mFont = new QComboBox;
    mFont->setEditable(true);
    QStringList faces;
    // Faces already in the document come first, then the system families that support Simplified
    // Chinese. Duplicates (the first one is kept) and empty names are dropped.
    for (int i = 0; i < mCell->GetFontCount(); ++i)
        faces.append(mCell->GetFontName(i));
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        faces.append(family);
    faces.removeDuplicates();
    faces.removeAll(QString());
    mFont->addItems(faces);
    mSize = new QComboBox;
    mSize->setEditable(true);
    // Sizes offered in the list; any other value can be typed because the box is editable.
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        mSize->addItem(QString::number(size));
    const char *styles[4] = {"粗体", "斜体", "下划线", "删除线"};
    for (int i = 0; i < 4; ++i)
        mStyle[i] = new QCheckBox(QString::fromUtf8(styles[i]));
    mTextColor = new ColorButton;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("字体:"), mFont);
    form->addRow(QStringLiteral("字号:"), mSize);
    auto *styleRow = new QHBoxLayout;
    for (QCheckBox *box : mStyle)
        styleRow->addWidget(box);
    form->addRow(QStringLiteral("字形:"), styleRow);
    form->addRow(QStringLiteral("颜色:"), mTextColor);
    form->addRow(new QLabel(QStringLiteral("字号 1-%1 磅").arg(StyleBounds::kMaxFontSize)));
    // A sample of the chosen face, size (up to 36 points) and style.
    auto *previewBox = new QGroupBox(QStringLiteral("预览"));
    auto *preview = new QLabel(QStringLiteral("混凝土强度 C30 AaBb 123"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumHeight(80);
    (new QVBoxLayout(previewBox))->addWidget(preview);
    // The sample uses 5-36 points, and 10 when the size text is not a positive number; 72 shows at
    // 36. Only fully checked style boxes count, so a mixed state shows as off.
    auto update = [this, preview] {
        QFont font(mFont->currentText());
        const int size = mSize->currentText().toInt();
        font.setPointSize(qBound(5, size > 0 ? size : 10, 36));
        font.setBold(mStyle[0]->checkState() == Qt::Checked);
        font.setItalic(mStyle[1]->checkState() == Qt::Checked);
        font.setUnderline(mStyle[2]->checkState() == Qt::Checked);
        font.setStrikeOut(mStyle[3]->checkState() == Qt::Checked);
        preview->setFont(font);
    };
    connect(mFont, &QComboBox::currentTextChanged, preview, update);
    connect(mSize, &QComboBox::currentTextChanged, preview, update);
    for (QCheckBox *box : mStyle)
        connect(box, &QCheckBox::stateChanged, preview, update);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(previewBox);
    layout->addStretch();
    return page;
}

QWidget *CellPropertyDialog::borderPage()
{
    auto *page = new QWidget;
    const char *lines[6] = {"左框线", "上框线", "右框线", "下框线", "左上-右下斜线",
                            "左下-右上斜线"};
    auto *sides = new QGroupBox(QStringLiteral("边框"));
    auto *grid = new QGridLayout(sides);
    for (int i = 0; i < 6; ++i) {
        mBorder[i] = new QCheckBox(QString::fromUtf8(lines[i]));
        // Two boxes per grid row: left and top, right and bottom, then the two diagonals. Indexes
        // 0-3 are the sides as GetCellBorder numbers them, and 4-5 the diagonals 0-1 of
        // GetCellDiagonal.
        grid->addWidget(mBorder[i], i / 2, i % 2);
    }
    mBorderStyle = new QComboBox;
    fillLineStyles(mBorderStyle);
    mBorderColor = new ColorButton;
    auto *line = new QGroupBox(QStringLiteral("线条"));
    auto *form = new QFormLayout(line);
    form->addRow(QStringLiteral("样式:"), mBorderStyle);
    form->addRow(QStringLiteral("颜色:"), mBorderColor);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(sides);
    layout->addWidget(line);
    layout->addWidget(new QLabel(QStringLiteral("框线对所选区域的每个单元格有效")));
    layout->addStretch();
    return page;
}

QWidget *CellPropertyDialog::patternPage()
{
    auto *page = new QWidget;
    // A negative colour stands for none: readCell can preset it, and apply writes it as -1.
    mBackColor = new ColorButton(QStringLiteral("无颜色"));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("单元格底纹颜色:"), mBackColor);
    return page;
}

QWidget *CellPropertyDialog::protectPage()
{
    auto *page = new QWidget;
    // Button ids 0-3 are the dialog's own input numbering, which readCell and apply map to and
    // from the engine's input kinds.
    mInput = new QButtonGroup(page);
    const char *kinds[4] = {"普通单元格", "只读单元格", "复选框单元格", "下拉列表单元格"};
    auto *group = new QGroupBox(QStringLiteral("输入方式"));
    auto *groupLayout = new QVBoxLayout(group);
    for (int i = 0; i < 4; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(kinds[i]));
        mInput->addButton(button, i);
        groupLayout->addWidget(button);
    }
    mDropItems = new QPlainTextEdit;
    mDropItems->setPlaceholderText(QStringLiteral("每行一项"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("下拉列表内容(每行一项):")));
    layout->addWidget(mDropItems);
    // The item list can be edited only while the drop-down kind (id 3) is chosen.
    connect(mInput, &QButtonGroup::idToggled, this,
            [this] { mDropItems->setEnabled(mInput->checkedId() == 3); });
    return page;
}

void CellPropertyDialog::readCell()
{
    TCell *c = mCell;
    const int s = mSheet;
    Preset &p = mPreset;
    // The single-valued properties are read from the current cell only, not from the whole
    // selection.
    p.numType = c->GetCellNumType(mCol, mRow, s);
    // The facade reads "as entered" as 0 decimals; the style tells them apart.
    p.decimals = -1;
    // Decimals come from the cell's style in the book when the sheet and cell exist; otherwise -1
    // stays.
    if (const Sheet *sheet = c->book().sheet(s); sheet && sheet->isValid(mCol, mRow))
        p.decimals = c->book().style(sheet->cell(mCol, mRow).style()).decimals;
    // Clamped to the spin box range, so the box holds exactly the preset and apply sees no change
    // unless the user edits it.
    p.decimals = qBound(-1, p.decimals, int(StyleBounds::kMaxDecimals));
    const int align = c->GetCellAlign(mCol, mRow, s);
    p.hAlign = align & AlignHorizontalMask;
    p.vAlign = align & AlignVerticalMask;
    p.orientation = c->GetCellTextOrientation(mCol, mRow, s);
    p.lineSpacing = c->GetCellLineSpace(mCol, mRow, s);
    p.font = c->GetFontName(c->GetCellFont(mCol, mRow, s));
    p.size = QString::number(c->GetCellFontSize(mCol, mRow, s));
    p.textColor = c->GetColor(c->GetCellTextColor(mCol, mRow, s));
    p.backColor = c->GetColor(c->GetCellBackColor(mCol, mRow, s));

    // Style bits, wrap and borders count over the selection, so that a mixed one shows so.
    int total = 0, wrap = 0, style[4] = {}, border[6] = {};
    // The line style and colour come from the first side line found, scanning rows, then columns,
    // then sides. Diagonals are counted but never supply them.
    int borderStyle = 0, borderColor = -1;
    for (int row = mRow1; row <= mRow2; ++row)
        for (int col = mCol1; col <= mCol2; ++col) {
            ++total;
            // Each cell adds one to the count of each style bit, the wrap bit and each line it
            // has.
            const int bits = c->GetCellFontStyle(col, row, s);
            for (int i = 0; i < 4; ++i)
                style[i] += (bits & kStyleBits[i]) ? 1 : 0;
            wrap += (c->GetCellTextStyle(col, row, s) & 2) ? 1 : 0;
            for (int i = 0; i < 6; ++i) {
                const int st = i < 4 ? c->GetCellBorder(col, row, s, i)
                                     : c->GetCellDiagonal(col, row, s, i - 4);
                if (st > 0)
                    ++border[i];
                if (st > 0 && borderStyle == 0 && i < 4) {
                    borderStyle = st;
                    borderColor = c->GetColor(c->GetCellBorderColor(col, row, s, i));
                }
            }
        }
    // An empty range (clamping to the sheet can leave mCol2 below mCol1) counts as one cell, so
    // every box reads unchecked.
    total = qMax(total, 1);
    for (int i = 0; i < 4; ++i)
        p.style[i] = stateOf(style[i], total);
    p.wrap = stateOf(wrap, total);
    for (int i = 0; i < 6; ++i)
        p.border[i] = stateOf(border[i], total);
    // A style outside 1-9, including no line at all, presets the style box to 2.
    p.borderStyle = borderStyle > 0 && borderStyle <= 9 ? borderStyle : 2;
    p.borderColor = borderColor;

    const int input = c->GetCellType(mCol, mRow, s);
    // Engine input kinds map to the button ids: read-only 1, check box 2, drop-down 3, anything
    // else 0.
    p.input = input == InputReadOnly ? 1 : input == InputCheck ? 2 : input == InputDropDown ? 3 : 0;
    p.dropItems = c->GetDroplistItems(mCol, mRow, s).join(QLatin1Char('\n'));

    // An unknown number type selects no row, and apply never writes a type from row -1.
    mNumKind->setCurrentRow(p.numType >= 0 && p.numType < mNumKind->count() ? p.numType : -1);
    mDecimals->setValue(p.decimals);
    mHAlign->setCurrentIndex(mHAlign->findData(p.hAlign));
    mVAlign->setCurrentIndex(mVAlign->findData(p.vAlign));
    presetBox(mWrap, p.wrap);
    mOrientation->setCurrentIndex(mOrientation->findData(p.orientation));
    mLineSpacing->setValue(p.lineSpacing);
    mFont->setCurrentText(p.font);
    mSize->setCurrentText(p.size);
    for (int i = 0; i < 4; ++i)
        presetBox(mStyle[i], p.style[i]);
    // Setting the preset text may not change the combo box's text, and then no change signal
    // fires. Emitting it here makes sure the sample shows the preset.
    emit mFont->currentTextChanged(mFont->currentText());  // the sample shows the preset
    mTextColor->setColor(p.textColor);
    for (int i = 0; i < 6; ++i)
        presetBox(mBorder[i], p.border[i]);
    mBorderStyle->setCurrentIndex(mBorderStyle->findData(p.borderStyle));
    mBorderColor->setColor(p.borderColor);
    mBackColor->setColor(p.backColor);
    // p.input is always 0-3, so the button exists.
    mInput->button(p.input)->setChecked(true);
    mDropItems->setPlainText(p.dropItems);
    mDropItems->setEnabled(p.input == 3);
}

bool CellPropertyDialog::acceptable()
{
    if (mInput->checkedId() != 3)
        return true;
    // Empty lines are kept, so blank lines count toward the item limit: "a\n\nb" is 3 items.
    const QStringList items = mDropItems->toPlainText().split(QLatin1Char('\n'));
    QString refusal;
    if (mDropItems->toPlainText().trimmed().isEmpty())
        refusal = QStringLiteral("请输入下拉列表的内容");
    else if (items.size() > limits::kMaxListItems)
        refusal = QStringLiteral("下拉列表最多 %1 项").arg(limits::kMaxListItems);
    // The length check runs after the count check, and its message replaces the count refusal, so
    // one reason is shown.
    for (const QString &item : items)
        if (item.size() > 1024)
            refusal = QStringLiteral("下拉列表的每一项最多 1024 个字");
    if (refusal.isEmpty())
        return true;
    Msg::error(refusal);
    // Index 5 is the protection page, the sixth tab added in the constructor.
    mPages->setCurrentIndex(5);
    return false;
}

int CellPropertyDialog::colorIndex(int color)
{
    // A negative colour means none and gives -1 without consulting the palette. apply calls this
    // only for colours it is about to write.
    return color < 0 ? -1 : mCell->FindColorIndex(color, 1);
}

int CellPropertyDialog::apply()
{
    TCell *c = mCell;
    const int s = mSheet;
    const Preset &p = mPreset;
    // The step is opened before any write, so the changes to all cells make one undo entry.
    DialogUndoStep step(c, QStringLiteral("CellPropertyDlg"));

    // Everything is compared with the preset: only the changed properties are written.
    const int numType = mNumKind->currentRow();
    // Row -1 (nothing chosen in the list) never sets a type.
    const bool setNumType = numType >= 0 && numType != p.numType;
    const bool setDecimals = mDecimals->value() != p.decimals;
    const int hAlign = mHAlign->currentData().toInt();
    const int vAlign = mVAlign->currentData().toInt();
    const bool setH = mHAlign->currentIndex() >= 0 && hAlign != p.hAlign;
    const bool setV = mVAlign->currentIndex() >= 0 && vAlign != p.vAlign;
    // A box left partial changes no cell's wrap. Only a change to fully checked or unchecked is
    // written, and then to every cell.
    const bool setWrap = mWrap->checkState() != p.wrap && mWrap->checkState() != Qt::PartiallyChecked;
    const int orientation = mOrientation->currentData().toInt();
    const bool setOrientation = mOrientation->currentIndex() >= 0 && orientation != p.orientation;
    const bool setSpacing = mLineSpacing->value() != p.lineSpacing;
    const QString face = mFont->currentText().trimmed();
    const bool setFont = !face.isEmpty() && face != p.font;
    // The font index is looked up once, not per cell; a negative index means the font is skipped
    // in the loop.
    const int fontIndex = setFont ? c->FindFontIndex(face, 1) : -1;
    // A size that does not read as a whole number of points inside the engine's bounds
    // changes nothing.
    bool sizeOk = false;
    const int size = mSize->currentText().trimmed().toInt(&sizeOk);
    // "12.5" fails toInt and "0" fails the lower bound, so neither is written.
    const bool setSize = mSize->currentText().trimmed() != p.size && sizeOk && size >= 1
        && size <= StyleBounds::kMaxFontSize;
    // styleMask holds the bits to rewrite and styleOn those of them to set. Bold ticked from
    // unchecked and italic cleared from checked give mask Bold|Italic and on Bold; each cell keeps
    // its other bits.
    int styleOn = 0, styleMask = 0;
    for (int i = 0; i < 4; ++i) {
        const Qt::CheckState state = mStyle[i]->checkState();
        if (state == p.style[i] || state == Qt::PartiallyChecked)
            continue;
        styleMask |= kStyleBits[i];
        if (state == Qt::Checked)
            styleOn |= kStyleBits[i];
    }
    // Colours are compared as values; the palette is searched only when a change will be written.
    const bool setTextColor = mTextColor->color() != p.textColor;
    const int textColor = setTextColor ? colorIndex(mTextColor->color()) : -1;
    const bool setBack = mBackColor->color() != p.backColor;
    const int backColor = setBack ? colorIndex(mBackColor->color()) : -1;
    const int lineStyle = mBorderStyle->currentData().toInt();
    // If no side had a line, the preset style is 2. A new style with every side unticked then
    // writes nothing, because anyBorder stays false and the loop needs a side that is not
    // unchecked.
    const bool lineChanged = lineStyle != p.borderStyle || mBorderColor->color() != p.borderColor;
    // A line is drawn where a side was ticked, or restyled where a side has lines.
    bool anyBorder = false;
    for (int i = 0; i < 6; ++i) {
        const Qt::CheckState state = mBorder[i]->checkState();
        // True when a side turns checked from another state, or when the style or colour changed
        // and a side is not unchecked.
        anyBorder = anyBorder || (state == Qt::Checked && state != p.border[i])
            || (lineChanged && state != Qt::Unchecked);
    }
    // The colour goes into the palette only when a line is written with it.
    const int lineColor = anyBorder ? colorIndex(mBorderColor->color()) : -1;

    // Every setting is written to each cell of the rectangle, row by row.
    for (int row = mRow1; row <= mRow2; ++row)
        for (int col = mCol1; col <= mCol2; ++col) {
            if (setNumType)
                c->SetCellNumType(col, row, s, numType);
            if (setDecimals)
                c->SetCellDigital(col, row, s, mDecimals->value());
            if (setH || setV) {
                // Alignment is read per cell, so only the changed axis is replaced and the other
                // keeps each cell's own value.
                int align = c->GetCellAlign(col, row, s);
                if (setH)
                    align = (align & ~AlignHorizontalMask) | hAlign;
                if (setV)
                    align = (align & ~AlignVerticalMask) | vAlign;
                c->SetCellAlign(col, row, s, align);
            }
            if (setWrap) {
                const int text = c->GetCellTextStyle(col, row, s);
                c->SetCellTextStyle(col, row, s,
                                    mWrap->checkState() == Qt::Checked ? text | 2 : text & ~2);
            }
            if (setOrientation)
                c->SetCellTextOrientation(col, row, s, orientation);
            if (setSpacing)
                c->SetCellLineSpace(col, row, s, mLineSpacing->value());
            if (setFont && fontIndex >= 0)
                c->SetCellFont(col, row, s, fontIndex);
            if (setSize)
                c->SetCellFontSize(col, row, s, size);
            if (styleMask) {
                const int bits = c->GetCellFontStyle(col, row, s);
                c->SetCellFontStyle(col, row, s, (bits & ~styleMask) | styleOn);
            }
            // A colour is written when it resolves to an index, or when no colour was chosen,
            // which writes -1.
            if (setTextColor && (textColor >= 0 || mTextColor->color() < 0))
                c->SetCellTextColor(col, row, s, textColor);
            if (setBack && (backColor >= 0 || mBackColor->color() < 0))
                c->SetCellBackColor(col, row, s, backColor);
            for (int i = 0; i < 6; ++i) {
                const Qt::CheckState state = mBorder[i]->checkState();
                const int now = i < 4 ? c->GetCellBorder(col, row, s, i)
                                      : c->GetCellDiagonal(col, row, s, i - 4);
                int style = -1;
                // A box changed to checked draws lineStyle, and one changed to unchecked writes 0
                // to remove the line. A box left as it was only restyles cells that already have
                // that line, and only when the style or colour changed. With a new style and the
                // left box partial, cells with a left line get the new style and cells without one
                // stay bare.
                if (state != p.border[i] && state != Qt::PartiallyChecked)
                    style = state == Qt::Checked ? lineStyle : 0;
                else if (lineChanged && now > 0 && state != Qt::Unchecked)
                    style = lineStyle;  // a new line style for the lines that are there
                // -1 leaves this line of this cell as it is.
                if (style < 0)
                    continue;
                if (i < 4)
                    c->SetCellBorder(col, row, s, i, style, style ? lineColor : -1);
                else
                    c->SetCellDiagonal(col, row, s, i - 4, style, style ? lineColor : -1);
            }
        }

    // The input kind: a change of kind, or of the items of a drop-down cell.
    const int input = mInput->checkedId();
    const QString items = mDropItems->toPlainText();
    // The items are compared as raw text, so even a whitespace edit rewrites them.
    if (input != p.input || (input == 3 && items != p.dropItems)) {
        for (int row = mRow1; row <= mRow2; ++row)
            for (int col = mCol1; col <= mCol2; ++col) {
                switch (input) {
                case 0:
                    c->SetCellInput(col, row, s, InputNormal);
                    break;
                case 1:
                    c->SetCellInput(col, row, s, InputReadOnly);
                    break;
                case 2:
                    // Check-box and drop-down cells are written with each cell's own current check
                    // value or drop-down option passed back in.
                    c->SetCheckCell(col, row, s, c->GetCheckCellValue(col, row, s));
                    break;
                case 3:
                    c->SetDroplistCell(col, row, s, c->GetDroplistOption(col, row, s), items);
                    break;
                }
            }
    }
    // mChanged is 1 only if the undo step recorded something.
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
