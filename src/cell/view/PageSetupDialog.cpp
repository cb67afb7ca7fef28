/*
 * Edits the current sheet's print set-up. The constructor fills the controls from the sheet's
 * PrintSetup, or from a default one. Lengths are kept in tenths of a millimetre in the document
 * and shown as millimetres with one decimal. paperChanged ties width and height to the chosen
 * preset and leaves them editable only for the last, custom entry. apply writes every value back
 * with the TCell print setters between one BeginUndoGroup and EndUndoGroup pair, whether or not
 * the value changed.
 */
#include "cell/view/PageSetupDialog.h"

#include "cell/TCell.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

// Paper kinds in the control's numbering with their portrait sizes (tenths of a millimetre).
struct Paper { int kind; const char *name; int width; int height; };
// The last entry must stay the custom one, because both the constructor and paperChanged treat the
// final index as custom.
const Paper kPapers[] = {
    {9, "A4 (210 × 297 毫米)", 2100, 2970},
    {8, "A3 (297 × 420 毫米)", 2970, 4200},
    {11, "A5 (148 × 210 毫米)", 1480, 2100},
    {13, "B5 (182 × 257 毫米)", 1820, 2570},
    {12, "B4 (257 × 364 毫米)", 2570, 3640},
    {1, "Letter (216 × 279 毫米)", 2159, 2794},
    {256, "自定义", 0, 0},
};

// A length field in millimetres from 0 to max with one decimal, so a tenth of a millimetre is the
// finest value it holds.
QDoubleSpinBox *lengthBox(double max)
{
    auto *box = new QDoubleSpinBox;
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(TCell *cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("页面设置"));
    const PrintSetup *p = cell->printSetup(cell->GetCurSheet());
    // A sheet without a print set-up is shown with a default PrintSetup; nothing is written until
    // apply.
    const PrintSetup setup = p ? *p : PrintSetup();

    auto *paperGroup = new QGroupBox(QStringLiteral("纸张"));
    auto *paperForm = new QFormLayout(paperGroup);
    mPaper = new QComboBox;
    for (const Paper &paper : kPapers)
        mPaper->addItem(QString::fromUtf8(paper.name), paper.kind);
    mWidth = lengthBox(10000);
    mHeight = lengthBox(10000);
    paperForm->addRow(QStringLiteral("纸张大小:"), mPaper);
    paperForm->addRow(QStringLiteral("宽度:"), mWidth);
    paperForm->addRow(QStringLiteral("高度:"), mHeight);
    // The index starts at custom and takes a preset only when both stored sizes match it exactly
    // in tenths. For example, 2100 × 2970 picks A4, while 2000 × 3000 stays custom.
    int index = int(std::size(kPapers)) - 1;
    for (int i = 0; i < int(std::size(kPapers)) - 1; ++i)
        if (kPapers[i].width == setup.paperWidth && kPapers[i].height == setup.paperHeight)
            index = i;
    mPaper->setCurrentIndex(index);
    // The stored sizes are shown before the connect. paperChanged is then called once by hand to
    // set the enabled state and, for a preset, to overwrite the sizes with the table's values.
    mWidth->setValue(setup.paperWidth / 10.0);
    mHeight->setValue(setup.paperHeight / 10.0);
    connect(mPaper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
    paperChanged();

    auto *orientGroup = new QGroupBox(QStringLiteral("方向"));
    auto *orientLayout = new QHBoxLayout(orientGroup);
    mPortrait = new QRadioButton(QStringLiteral("纵向"));
    mLandscape = new QRadioButton(QStringLiteral("横向"));
    orientLayout->addWidget(mPortrait);
    orientLayout->addWidget(mLandscape);
    (setup.orientation == 1 ? mLandscape : mPortrait)->setChecked(true);

    auto *marginGroup = new QGroupBox(QStringLiteral("页边距"));
    auto *marginForm = new QFormLayout(marginGroup);
    const char *sides[4] = {"左:", "上:", "右:", "下:"};
    // The margin boxes go left, top, right, bottom, the same order in which apply passes them to
    // PrintSetMargin.
    for (int side = 0; side < 4; ++side) {
        mMargins[side] = lengthBox(10000);
        mMargins[side]->setValue(setup.margins[side] / 10.0);
        marginForm->addRow(QString::fromUtf8(sides[side]), mMargins[side]);
    }
    mScale = new QSpinBox;
    mScale->setRange(1, 1000);
    mScale->setSuffix(QStringLiteral(" %"));
    // QSpinBox clamps the stored scale into 1–1000, so an out-of-range value is written back
    // clamped on OK.
    mScale->setValue(setup.scale);
    marginForm->addRow(QStringLiteral("缩放比例:"), mScale);

    auto *footGroup = new QGroupBox(QStringLiteral("页脚"));
    auto *footForm = new QFormLayout(footGroup);
    const char *parts[3] = {"左:", "中:", "右:"};
    for (int part = 0; part < 3; ++part) {
        mFooter[part] = new QLineEdit(setup.footer[part]);
        mFooter[part]->setMaxLength(1024);
        footForm->addRow(QString::fromUtf8(parts[part]), mFooter[part]);
    }
    footForm->addRow(new QWidget);
    // The footer texts are stored as typed; the tooltip names the &P and &N placeholders.
    footGroup->setToolTip(QStringLiteral("&P 为页码，&N 为总页数"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QHBoxLayout;
    auto *leftColumn = new QVBoxLayout;
    leftColumn->addWidget(paperGroup);
    leftColumn->addWidget(orientGroup);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(marginGroup);
    rightColumn->addWidget(footGroup);
    grid->addLayout(leftColumn);
    grid->addLayout(rightColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void PageSetupDialog::paperChanged()
{
    const int i = mPaper->currentIndex();
    // No selection (-1) also counts as custom.
    const bool custom = i < 0 || i >= int(std::size(kPapers)) - 1;
    mWidth->setEnabled(custom);
    mHeight->setEnabled(custom);
    if (!custom) {
        // Picking a preset overwrites the sizes typed for custom. Choosing custom again keeps the
        // preset's sizes as a starting point.
        mWidth->setValue(kPapers[i].width / 10.0);
        mHeight->setValue(kPapers[i].height / 10.0);
    }
}

void PageSetupDialog::apply()
{
    // Converts millimetres back to tenths, rounded rather than truncated, so a value whose product
    // comes out as 296.999… stores 297.
    auto tenths = [](const QDoubleSpinBox *box) { return int(std::lround(box->value() * 10)); };
    // Every setter below runs inside one undo group, even for unchanged values, so the writes are
    // undone together.
    mCell->BeginUndoGroup(QStringLiteral("PrintPageSetup"));
    // The paper kind is the item's data value, also for custom, and is sent with the width and
    // height as shown.
    mCell->PrintSetPaper(mPaper->currentData().toInt(), tenths(mWidth), tenths(mHeight));
    mCell->PrintSetOrient(mLandscape->isChecked() ? 1 : 0);
    mCell->PrintSetMargin(tenths(mMargins[0]), tenths(mMargins[1]), tenths(mMargins[2]),
                          tenths(mMargins[3]));
    mCell->PrintSetScale(mScale->value());
    mCell->PrintSetFoot(mFooter[0]->text(), mFooter[1]->text(), mFooter[2]->text());
    mCell->EndUndoGroup();
}

} // namespace lumora::cell
