/*
 * Numbers a list of tables: the grid shows each row's name, old number and generated replacement.
 * generate copies the side fields into a Numbering and lets TableRenumber::generate fill each
 * row's newText in mRows. It then copies those texts into the grid's third column. The constructor
 * runs generate once, so the preview starts filled. accept regenerates, and closes only on
 * success. rows() returns mRows with names taken from column 0, which the user may edit.
 */
#include "batch/ui/TFRTableNO.h"

#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora::batch {

TFRTableNO::TFRTableNO(const QList<TableRenumber::Row> &rows, const QString &prefix, QWidget *parent)
    : QDialog(parent), mRows(rows)
{
    setObjectName(QStringLiteral("TFRTableNO"));
    setWindowTitle(QStringLiteral("顺序号生成"));
    setModal(true);
    auto *layout = new QHBoxLayout(this);
    // One grid row per input row, in the same order; generate and rows() index mRows and SG1 by
    // the same row number.
    SG1 = new QTableWidget(int(rows.size()), 3, this);
    SG1->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("旧序号"), QStringLiteral("替换成")});
    SG1->verticalHeader()->setVisible(false);
    SG1->setColumnWidth(0, 300);
    SG1->setColumnWidth(1, 110);
    SG1->setColumnWidth(2, 110);
    for (int r = 0; r < rows.size(); ++r) {
        SG1->setItem(r, 0, new QTableWidgetItem(rows.at(r).name));
        auto *old = new QTableWidgetItem(rows.at(r).oldText);
        // The old and new number columns are read-only; only the name column can be edited.
        old->setFlags(Qt::ItemIsEnabled);
        SG1->setItem(r, 1, old);
        auto *now = new QTableWidgetItem;
        now->setFlags(Qt::ItemIsEnabled);
        SG1->setItem(r, 2, now);
    }
    layout->addWidget(SG1, 1);
    auto *side = new QVBoxLayout;
    auto *form = new QFormLayout;
    // One validator is shared by the start and step fields and allows up to nine digits, empty
    // included.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
    LE1 = new QLineEdit(prefix, this);
    LE2 = new QLineEdit(QStringLiteral("1"), this);
    LE2->setValidator(digits);
    LE3 = new QLineEdit(QStringLiteral("1"), this);
    LE3->setValidator(digits);
    LE4 = new QLineEdit(this);
    CB1 = new QComboBox(this);
    // Index 1 ("-") gives a descending numbering in generate.
    CB1->addItems({QStringLiteral("+"), QStringLiteral("-")});
    CB2 = new QComboBox(this);
    CB2->setEditable(true);
    CB2->addItems({QStringLiteral("000"), QStringLiteral("00000")});
    // The format can be typed but may hold only zeros, up to nine.
    CB2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("0{0,9}")), CB2));
    CH1 = new QCheckBox(QStringLiteral("数字加框"), this);
    form->addRow(QStringLiteral("前导"), LE1);
    form->addRow(QStringLiteral("起始数"), LE2);
    form->addRow(QStringLiteral("增幅"), LE3);
    form->addRow(QStringLiteral("后置"), LE4);
    form->addRow(QString(), CB1);
    form->addRow(QString(), CB2);
    form->addRow(QString(), CH1);
    side->addLayout(form);
    auto *make = new QPushButton(QStringLiteral("&R生成"), this);
    auto *ok = new QPushButton(QStringLiteral("&O确认"), this);
    auto *cancel = new QPushButton(QStringLiteral("&C取消"), this);
    side->addWidget(make);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(cancel);
    layout->addLayout(side);
    connect(make, &QPushButton::clicked, this, [this] { generate(); });
    connect(ok, &QPushButton::clicked, this, &TFRTableNO::accept);
    connect(cancel, &QPushButton::clicked, this, &TFRTableNO::reject);
    resize(760, 420);
    // Fills the preview at once; a hint appears during construction if the defaults are refused.
    generate();
}

bool TFRTableNO::generate()
{
    TableRenumber::Numbering numbering;
    numbering.prefix = LE1->text();
    numbering.start = LE2->text();
    numbering.step = LE3->text();
    numbering.suffix = LE4->text();
    numbering.descending = CB1->currentIndex() == 1;
    numbering.pattern = CB2->currentText();
    numbering.boxed = CH1->isChecked();
    QString error;
    // On failure the grid keeps its previous preview. Names edited in column 0 are not passed in;
    // mRows keeps the names it was given.
    if (!TableRenumber::generate(mRows, numbering, &error)) {
        Msg::hint(error);
        return false;
    }
    for (int r = 0; r < mRows.size(); ++r)
        SG1->item(r, 2)->setText(mRows.at(r).newText);
    return true;
}

QList<TableRenumber::Row> TFRTableNO::rows() const
{
    // The numbers come from the last successful generate, and names from the grid as edited.
    QList<TableRenumber::Row> rows = mRows;
    for (int r = 0; r < rows.size(); ++r)
        rows[r].name = SG1->item(r, 0)->text();
    return rows;
}

void TFRTableNO::accept()
{
    // Regenerating here makes the stored numbers match the fields as they stand when confirmed.
    if (generate())
        QDialog::accept();
}

} // namespace lumora::batch
