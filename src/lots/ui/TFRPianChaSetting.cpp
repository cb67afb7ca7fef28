/*
 * Edits one cell's assessment definition. The constructor fixes the definition cell from the
 * selection and loads its note into two identical field groups plus a one-row list of up to ten
 * measured-cell names. applyDefinition builds a new note from the fields and the current note and
 * writes it back. sOpen tracks the single open instance, and the document connections close the
 * dialog when its table goes away. The edit state lives only in the widgets; fields() and
 * setFields() convert between them and DefinitionFields.
 */
#include "lots/ui/TFRPianChaSetting.h"

#include "lots/AssessDefinition.h"
#include "lots/LotEvaluation.h"

#include "cell/TCell.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora::lots {

// A QPointer, so it becomes null once the previous dialog has been deleted after closing.
QPointer<TFRPianChaSetting> TFRPianChaSetting::sOpen;

TFRPianChaSetting *TFRPianChaSetting::open(cell::TCell &cell, QWidget *parent)
{
    if (cell.WorkbookReadonly) {
        Msg::error(LotEvaluation::kReadOnly);
        return nullptr;
    }
    // close() on a WA_DeleteOnClose dialog schedules its deletion, so the new dialog replaces it
    // instead of both staying open.
    if (sOpen)
        sOpen->close();
    auto *dialog = new TFRPianChaSetting(cell, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    sOpen = dialog;
    dialog->show();
    return dialog;
}

TFRPianChaSetting::TFRPianChaSetting(cell::TCell &cell, QWidget *parent)
    : QDialog(parent), mCell(&cell), mDocument(&cell.document())
{
    setWindowTitle(QStringLiteral("允许偏差设置"));
    mSheet = cell.GetCurSheet();
    int c1 = 1, r1 = 1, c2 = 1, r2 = 1;
    cell.GetSelectRange(c1, r1, c2, r2);
    // m1 and mr1 are preset to the selected top-left cell before GetMergeRange fills them, and
    // they become the definition cell's column and row.
    int m1 = c1, mr1 = r1, m2 = c1, mr2 = r1;
    cell.GetMergeRange(c1, r1, mSheet, m1, mr1, m2, mr2);
    mCol = m1;
    mRow = mr1;

    mCells = new QTableWidget(1, 10, this);
    QStringList numbers;
    for (int i = 1; i <= 10; ++i)
        numbers << QString::number(i);
    mCells->setHorizontalHeaderLabels(numbers);
    mCells->verticalHeader()->hide();
    mCells->setFixedHeight(60);
    for (int i = 0; i < 10; ++i)
        mCells->setColumnWidth(i, 44);
    auto *choose = new QPushButton(QStringLiteral("选择"), this);
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    auto *clear = new QPushButton(QStringLiteral("清空"), this);
    auto *apply = new QPushButton(QStringLiteral("应用"), this);
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    connect(choose, &QPushButton::clicked, this, [this] {
        if (Msg::question(QStringLiteral("提示"), QStringLiteral("是否把当前表格中选择的单元格为设置为允许偏差测值单元格")) == MsgButton::Yes)
            takeSelection();
    });
    // Only the current column is blanked. fields() skips blank columns, so the remaining names
    // close up when read.
    connect(remove, &QPushButton::clicked, this, [this] {
        const int c = mCells->currentColumn();
        if (c >= 0)
            mCells->setItem(0, c, new QTableWidgetItem());
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 10; ++i)
            mCells->setItem(0, i, new QTableWidgetItem());
    });
    connect(apply, &QPushButton::clicked, this, [this] { applyDefinition(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto *groups = new QHBoxLayout;
    groups->addWidget(makeGroup(QStringLiteral("国标"), &mNational));
    groups->addWidget(makeGroup(QStringLiteral("企标"), &mEnterprise));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {choose, remove, clear, apply, closeButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mCells);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    setFields(DefinitionFields::load(cell.GetCellNote(mCol, mRow, mSheet)));
    // Another table in the control: this dialog's cell is gone.
    connect(mDocument.data(), &cell::CellDocument::replaced, this, &QDialog::close);
    // Closing on destroyed too keeps mCell from being used after its document is deleted. The
    // mDocument checks in applyDefinition and takeSelection guard the same case.
    connect(mDocument.data(), &QObject::destroyed, this, &QDialog::close);
}

TFRPianChaSetting::~TFRPianChaSetting() = default;

QWidget *TFRPianChaSetting::makeGroup(const QString &title, Group *g)
{
    auto *box = new QGroupBox(title, this);
    auto *form = new QFormLayout(box);
    g->combine = new QComboBox(box);
    g->combine->addItems({QString(), QStringLiteral("并且(AND)"), QStringLiteral("或者(OR) ")});
    g->op1 = new QComboBox(box);
    g->op2 = new QComboBox(box);
    g->op1->addItems(DefinitionFields::operators());
    g->op2->addItems(DefinitionFields::operators());
    const auto limitBox = [box] {
        auto *e = new QLineEdit(box);
        // Accepts an optional minus, digits and one optional point, and the empty text as well.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), e));
        return e;
    };
    g->limit1 = limitBox();
    g->limit2 = limitBox();
    g->rate = new QLineEdit(box);
    g->rate->setValidator(new QIntValidator(0, 100, g->rate));
    g->maxDeviation = new QLineEdit(box);
    g->maxDeviation->setValidator(new QIntValidator(0, 150, g->maxDeviation));
    form->addRow(QStringLiteral("组合:"), g->combine);
    form->addRow(g->op1, g->limit1);
    form->addRow(g->op2, g->limit2);
    form->addRow(QStringLiteral("检查项目合格率:"), g->rate);
    form->addRow(QStringLiteral("最大偏差值不大于:"), g->maxDeviation);
    // combine index 0 is the empty choice, which disables the second operator and limit. follow()
    // runs once here so the initial state is right before any signal.
    const auto follow = [g] {
        const bool two = g->combine->currentIndex() > 0;
        g->op2->setEnabled(two);
        g->limit2->setEnabled(two);
    };
    connect(g->combine, &QComboBox::currentIndexChanged, box, follow);
    follow();
    return box;
}

void TFRPianChaSetting::loadGroup(Group &g, const DefinitionFields::Standard &s)
{
    // Unknown combine values select the empty entry. An operator not in the list (indexOf gives
    // -1) falls back to the first operator.
    g.combine->setCurrentIndex(s.combine == QStringLiteral("and") ? 1 : s.combine == QStringLiteral("or") ? 2 : 0);
    g.op1->setCurrentIndex(std::max<int>(0, int(DefinitionFields::operators().indexOf(s.op1))));
    g.op2->setCurrentIndex(std::max<int>(0, int(DefinitionFields::operators().indexOf(s.op2))));
    g.limit1->setText(s.limit1);
    g.limit2->setText(s.limit2);
    g.rate->setText(QString::number(s.rate));
    g.maxDeviation->setText(QString::number(s.maxDeviation));
}

DefinitionFields::Standard TFRPianChaSetting::readGroup(const Group &g) const
{
    DefinitionFields::Standard s;
    s.combine = g.combine->currentIndex() == 1 ? QStringLiteral("and") : g.combine->currentIndex() == 2 ? QStringLiteral("or") : QString();
    s.op1 = g.op1->currentText();
    s.op2 = g.op2->currentText();
    s.limit1 = g.limit1->text();
    s.limit2 = g.limit2->text();
    bool ok = false;
    // An empty or unparsable rate or maximum deviation becomes 80. The validators allow empty
    // text, so a cleared field stores this default.
    s.rate = g.rate->text().toInt(&ok);
    if (!ok)
        s.rate = 80;
    s.maxDeviation = g.maxDeviation->text().toInt(&ok);
    if (!ok)
        s.maxDeviation = 80;
    return s;
}

DefinitionFields TFRPianChaSetting::fields() const
{
    DefinitionFields f;
    f.national = readGroup(mNational);
    f.enterprise = readGroup(mEnterprise);
    for (int i = 0; i < 10; ++i)
        if (mCells->item(0, i) && !mCells->item(0, i)->text().trimmed().isEmpty())
            f.cells << mCells->item(0, i)->text().trimmed();
    return f;
}

void TFRPianChaSetting::setFields(const DefinitionFields &f)
{
    loadGroup(mNational, f.national);
    loadGroup(mEnterprise, f.enterprise);
    for (int i = 0; i < 10; ++i)
        mCells->setItem(0, i, new QTableWidgetItem(f.cells.value(i)));
}

bool TFRPianChaSetting::applyDefinition()
{
    if (!mDocument || mCell->WorkbookReadonly) {
        Msg::error(LotEvaluation::kReadOnly);
        return false;
    }
    QString note, error;
    bool enterpriseMissing = false;
    // The note is read again at apply time and written only when apply succeeds. On failure the
    // focus goes to the first limit of the group that apply reports as missing.
    if (!fields().apply(mCell->GetCellNote(mCol, mRow, mSheet), &note, &error, &enterpriseMissing)) {
        Msg::error(error);
        (enterpriseMissing ? mEnterprise.limit1 : mNational.limit1)->setFocus();
        return false;
    }
    mCell->SetCellNote(mCol, mRow, mSheet, note);
    return true;
}

void TFRPianChaSetting::takeSelection()
{
    if (!mDocument)
        return;
    int c1 = 1, r1 = 1, c2 = 1, r2 = 1;
    mCell->GetSelectRange(c1, r1, c2, r2);
    QStringList names;
    QSet<quint64> seen;
    const int sheet = mCell->GetCurSheet();
    // Cells are taken row by row, left to right, and both loops stop at ten names.
    for (int r = r1; r <= r2 && names.size() < 10; ++r)
        for (int c = c1; c <= c2 && names.size() < 10; ++c) {
            int m1 = c, mr1 = r, m2 = c, mr2 = r;
            mCell->GetMergeRange(c, r, sheet, m1, mr1, m2, mr2);
            // The column goes in the high 32 bits and the row in the low, so each merged range is
            // listed once. Selecting B4:C4 when those two cells are merged gives one name.
            const quint64 key = (quint64(quint32(m1)) << 32) | quint32(mr1);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            names << AssessDefinition::cellName(m1, mr1);
        }
    // All ten columns are rewritten, which clears earlier names beyond the new ones.
    for (int i = 0; i < 10; ++i)
        mCells->setItem(0, i, new QTableWidgetItem(names.value(i)));
}

} // namespace lumora::lots
