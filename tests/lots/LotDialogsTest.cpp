// The lot dialogs and the forms behind them: the definition fields round trip (rates rounded,
// not truncated), the definition dialog bound to its table (closed when another table loads,
// read-only refused), the variables dialog, the fill dialog with a fixed seed, and the name
// extraction of the template assignment.
#include "LotFixtures.h"

#include "lots/DefinitionForm.h"
#include "lots/DefinitionLookup.h"
#include "lots/LotMarks.h"
#include "lots/TableVariables.h"
#include "lots/TemplateAssignment.h"
#include "lots/ui/TFRJYPFiLLCeLL.h"
#include "lots/ui/TFRJYPPCSetVar.h"
#include "lots/ui/TFRPianChaSetting.h"
#include "lots/ui/TFR_FenBuFenXiangNameSet.h"

#include "platform/MessageRecorder.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::lots;

TEST(DefinitionFormTest, LoadAndApplyRoundTrip)
{
    // The last three arguments are row, first column and last column: row 16, columns 13 to 22
    // give the ten measured cells counted below, the first being M16.
    const QString note = test::definitionNote(QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"), QStringLiteral("0.29"),
                                              QStringLiteral("1.50"), 16, 13, 22);
    DefinitionFields f = DefinitionFields::load(note);
    EXPECT_EQ(f.national.combine, QStringLiteral("and"));
    EXPECT_EQ(f.national.op1, QStringLiteral(">="));
    EXPECT_EQ(f.national.limit1, QStringLiteral("-5"));
    EXPECT_EQ(f.national.op2, QStringLiteral("<="));
    EXPECT_EQ(f.national.limit2, QStringLiteral("5"));
    EXPECT_EQ(f.national.rate, 29); // Trunc(0.29 × 100) would give 28
    // The cap factor is held in hundredths as well: "1.50" becomes 150.
    EXPECT_EQ(f.national.maxDeviation, 150);
    EXPECT_EQ(f.cells.size(), 10);
    EXPECT_EQ(f.cells.first(), QStringLiteral("M16"));
    QString out, error;
    // The item's result cell (line 7) survives the dialog.
    QStringList withResult = note.split(u'\n');
    // resultLine takes column then row, so (23, 16) comes back from resultCell() as QPoint(23, 16)
    // once the dialog has written the note.
    withResult[7] = AssessDefinition::resultLine(23, 16);
    ASSERT_TRUE(f.apply(withResult.join(u'\n'), &out, &error));
    const auto def = AssessDefinition::parse(out);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->resultCell(), QPoint(23, 16));
    EXPECT_EQ(def->line(1), QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"));
    EXPECT_EQ(def->line(4), QStringLiteral("(VC>=-5*QBScale) and (VC<=5*QBScale)"));
    EXPECT_EQ(def->line(2), QStringLiteral("0.29"));
    EXPECT_EQ(def->line(20), QStringLiteral("10"));
    EXPECT_EQ(def->measuredCells().size(), 10);
    // One-sided and a first limit missing.
    f.national.combine.clear();
    f.national.op1 = QStringLiteral("<=");
    f.national.limit1 = QStringLiteral("8");
    f.cells = {QStringLiteral("B3"), QStringLiteral("C3")};
    // An empty base text still yields a parseable definition, here with the two measured cells B3
    // and C3.
    ASSERT_TRUE(f.apply(QString(), &out, &error));
    EXPECT_EQ(AssessDefinition::parse(out)->line(1), QStringLiteral("(VC<=8*GBScale)"));
    EXPECT_EQ(AssessDefinition::parse(out)->measuredCells().size(), 2);
    // An empty first enterprise limit makes apply fail; the out-flag comes back true and the error
    // carries the text checked below.
    f.enterprise.limit1.clear();
    bool enterprise = false;
    EXPECT_FALSE(f.apply(QString(), &out, &error, &enterprise));
    EXPECT_EQ(error, QStringLiteral("没有国标偏差值."));
    EXPECT_TRUE(enterprise);
}

TEST(LotDialogs, TheDefinitionDialogWritesItsOwnTableAndClosesWhenAnotherLoads)
{
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    cell::TCell c;
    c.SetCols(16, 0);
    c.SetRows(8, 0);
    // The selection at B3 when the dialog opens is where the definition is written; definitionAt
    // later finds it there.
    c.SetSelectRange(2, 3, 2, 3);
    QPointer<TFRPianChaSetting> d = TFRPianChaSetting::open(c, nullptr);
    ASSERT_TRUE(d);
    DefinitionFields f;
    f.national.combine = QStringLiteral("and");
    f.national.limit1 = QStringLiteral("-3");
    f.national.limit2 = QStringLiteral("3");
    f.enterprise.limit1 = QStringLiteral("-2");
    d->setFields(f);
    // Columns 3 to 7 of row 3 are taken as the measured cells, five in all.
    c.SetSelectRange(3, 3, 7, 3);
    d->takeSelection();
    ASSERT_TRUE(d->applyDefinition());
    const auto def = DefinitionLookup::definitionAt(c, 0, 2, 3);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->measuredCells().size(), 5);
    EXPECT_EQ(def->condition(true), QStringLiteral("(VC>=-3*GBScale) and (VC<=3*GBScale)"));
    // A second one replaces the first.
    QPointer<TFRPianChaSetting> second = TFRPianChaSetting::open(c, nullptr);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull() || !d->isVisible());
    // Another table loads into the control: the dialog closes and writes nothing.
    cell::TCell other;
    // Loading any other table into the control, here an empty one from a buffer, closes the open
    // dialog before it can write.
    c.ReadFromBuffer(other.SaveToBuffer());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull() || !second->isVisible());
    // A read-only table is refused.
    c.WorkbookReadonly = true;
    EXPECT_EQ(TFRPianChaSetting::open(c, nullptr), nullptr);
    EXPECT_EQ(rec.last().text, QStringLiteral("不能修改只读表格!"));
}

TEST(LotDialogs, VariablesDialogKeepsRowsWithADescriptionAndPrintsTheList)
{
    cell::TCell c;
    c.SetCols(8, 0);
    c.SetRows(8, 0);
    // The first line marks the variables note; each further line is one description=value pair,
    // and the first has no value yet.
    c.SetCellNote(2, 2, 0, QStringLiteral("VariableCell\n全高H(mm)=\n厚度=20"));
    // This note marks the cell that receives the printed list of variables.
    c.SetCellNote(4, 6, 0, QStringLiteral("变量打印"));
    TFRJYPPCSetVar d(c, 0);
    QList<TableVariable> vars = d.variables();
    ASSERT_EQ(vars.size(), 2);
    EXPECT_EQ(vars.at(1).value, QStringLiteral("20"));
    auto *grid = d.findChild<QTableWidget *>();
    ASSERT_NE(grid, nullptr);
    // In the grid column 2 holds the value and column 1 the description; a row whose description
    // is cleared is left out.
    grid->item(0, 2)->setText(QStringLiteral("54000"));
    grid->item(1, 1)->setText(QString()); // no description: dropped
    d.accept();
    // After accept only the row that kept its description is written back, and the print cell
    // lists it as description=value followed by a semicolon.
    EXPECT_EQ(c.GetCellNote(2, 2, 0), QStringLiteral("VariableCell\n全高H(mm)=54000"));
    EXPECT_EQ(c.GetCellString(4, 6, 0), QStringLiteral("全高H(mm)=54000;"));
}

TEST(LotDialogs, FillDialogFillsWithItsSeedAndRefusesReadOnly)
{
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    cell::TCell a, b;
    for (cell::TCell *c : {&a, &b}) {
        c->SetCols(16, 0);
        c->SetRows(6, 0);
        // Each table gets the same definition over row 3, columns 3 to 12, so a fill writes ten
        // values.
        c->SetCellNote(2, 3, 0, test::definitionNote(QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"), QStringLiteral("0.80"),
                                                     QStringLiteral("1.50"), 3, 3, 12));
    }
    TFRJYPFiLLCeLL da(a), db(b);
    // Both dialogs draw from the same fixed seed, so the two fills must produce identical values
    // cell by cell.
    da.seed = db.seed = [] { return quint64(99); };
    EXPECT_EQ(da.fill().values, 10);
    EXPECT_EQ(db.fill().values, 10);
    for (int col = 3; col <= 12; ++col)
        EXPECT_EQ(a.GetCellString(col, 3, 0), b.GetCellString(col, 3, 0));
    EXPECT_EQ(da.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly) != nullptr, true);
    // Once the table turns read-only, fill refuses and reports the same message as the definition
    // dialog.
    a.WorkbookReadonly = true;
    EXPECT_TRUE(da.fill().refused);
    EXPECT_EQ(rec.last().text, QStringLiteral("不能修改只读表格!"));
}

TEST(LotDialogs, NamesFromCaptions)
{
    struct Case {
        const char *caption, *start, *end, *name;
    } cases[] = {
        {"020101_模板安装检验批质量验收记录", "_", "检验批质量验收记录", "模板安装"},
        {"020101 模板安装工程检验批", " ", "工程检验批", "模板安装"},
        {"模板安装检验批质量验收记录", "", "检验批质量验收记录", "模板安装"},
        {"甲、乙模板安装", "、", "", "乙模板安装"}, // a Chinese marker is skipped by its length
        {"无标记", "#", "结尾", "无标记"},
    };
    // Each caption is cut after the start marker and before the end marker; a marker that is empty
    // or absent leaves that side of the caption as it is.
    for (const Case &k : cases)
        EXPECT_EQ(TemplateAssignment::extractName(QString::fromUtf8(k.caption), QString::fromUtf8(k.start), QString::fromUtf8(k.end)),
                  QString::fromUtf8(k.name))
            << k.caption;
    // The number, the underscore-separated prefixes and the form suffix fall away, leaving only
    // the sub-item name.
    EXPECT_EQ(TemplateAssignment::subItemNameFromCaption(QStringLiteral("1 A_B_C_D_钢筋加工分项工程检验批质量验收记录")),
              QStringLiteral("钢筋加工"));
    EXPECT_EQ(TemplateAssignment::subItemNameFromCaption(QStringLiteral("砖砌体工程质量验收记录")), QStringLiteral("砖砌体"));
    // The dialog applies the same extraction to the caption given with setNode and keeps the
    // node's table id, 77, alongside it.
    TFR_FenBuFenXiangNameSet d;
    d.setStartMarker(QStringLiteral("_"));
    d.setEndMarker(QStringLiteral("检验批质量验收记录"));
    d.setNode(QStringLiteral("020101_模板安装检验批质量验收记录"), 77);
    EXPECT_EQ(d.name(), QStringLiteral("模板安装"));
    EXPECT_EQ(d.tableId(), 77);
}
