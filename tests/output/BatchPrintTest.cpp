// Batch printing of the ticked project tables: tree order, links skipped, the open table
// stored first, and a run stopped at table 5 leaving no file.
#include "tree/TreeFormFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "output/BatchPrinter.h"
#include "output/ui/SelectPrintDialog.h"
#include "output/ui/TFRprintf.h"
#include "tree/ui/TreeWalk.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>

using namespace lumora;
using namespace lumora::test;

namespace {

class BatchPrint : public TreeFormFixture
{
protected:
    // 20 more tables in the folder "开工资料" (ids -1100 … -1119, sort numbers 3 … 22) and one
    // link, all ticked; the tables say "表N".
    void addTwentyTables()
    {
        for (int i = 0; i < 20; ++i) {
            addProjectRow(-1100 - i, -1002, 5, 3 + i, QStringLiteral("表%1").arg(i + 1), -1001, 10);
            addDocument(-1100 - i, storedTable(QStringLiteral("表%1内容").arg(i + 1)));
        }
        addProjectRow(-1200, -1002, 6, 30, QStringLiteral("外部链接"), -1001, 10);
        // A sub-item summary table prints as any table.
        addProjectRow(-1300, -1002, 107, 31, QStringLiteral("分项汇总"), -1001, 10);
        addDocument(-1300, storedTable(QStringLiteral("分项汇总内容")));
        reload();
        for (QTreeWidgetItem *node = form->TV3->topLevelItem(0); node; node = TreeWalk::next(node))
            node->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < 20; ++i)
            findById(form->TV3, -1100 - i)->setCheckState(0, Qt::Checked);
        findById(form->TV3, -1200)->setCheckState(0, Qt::Checked);
        findById(form->TV3, -1300)->setCheckState(0, Qt::Checked);
    }
};

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(BatchPrint, TickedTablesPrintInTreeOrderAndAStopLeavesNoFile)
{
    addTwentyTables();
    const QList<BatchPrinter::Item> items = form->tickedTables();
    ASSERT_EQ(items.size(), 22);
    EXPECT_EQ(items.first().name, QStringLiteral("表1"));
    EXPECT_EQ(items.at(19).name, QStringLiteral("表20"));
    EXPECT_TRUE(items.at(20).link);
    EXPECT_FALSE(items.last().link);

    SelectPrintDialog dialog;
    dialog.setPrinter(TFRprintf::pdfPrinterName());
    const QString pdf = tmp.file(QStringLiteral("批量.pdf"));
    rec.answerFile(pdf);
    QStringList seen;
    dialog.progressHook = [&seen](int index, int count, const QString &name) {
        seen << QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(name);
        return true;
    };
    BatchPrinter::Result result;
    ASSERT_TRUE(form->SelectPrintWith(dialog, &result)) << rec.texts().join(u'\n').toStdString();
    EXPECT_EQ(result.printed, 21);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(result.pages, 21);
    EXPECT_EQ(seen.first(), QStringLiteral("1/22 表1"));
    EXPECT_EQ(rec.last().text, QStringLiteral("已打印21个表格,跳过1个链接文档,0个表格失败。"));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString text = pdfText(pdf);
        int at = -1;
        for (int i = 1; i <= 20; ++i) {
            const int next = text.indexOf(QStringLiteral("表%1内容").arg(i));
            EXPECT_GT(next, at) << "table " << i << " out of tree order";
            at = next;
        }
    }

    // Stopped when table 5 comes up: no file, nothing half-written beside it.
    const QString stopped = tmp.file(QStringLiteral("停止.pdf"));
    rec.answerFile(stopped);
    dialog.progressHook = [](int index, int, const QString &) { return index < 5; };
    EXPECT_FALSE(form->SelectPrintWith(dialog, &result));
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(QFile::exists(stopped));
    for (const QString &name : QDir(tmp.path()).entryList(QDir::Files))
        EXPECT_FALSE(name.startsWith(QStringLiteral("停止"))) << name.toStdString();
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("打印已停止,没有输出。")));
}

TEST_F(BatchPrint, NothingTickedSaysSo)
{
    for (QTreeWidgetItem *node = form->TV3->topLevelItem(0); node; node = TreeWalk::next(node))
        node->setCheckState(0, Qt::Unchecked);
    SelectPrintDialog dialog;
    EXPECT_FALSE(form->SelectPrintWith(dialog));
    EXPECT_EQ(rec.last().text, QStringLiteral("请先勾选要打印的表格。"));
}

// The import and export commands on the table the window shows (project tables have negative
// IDs): exports write the open table, an import replaces it as one step under the same node,
// and a failed import leaves it; with no table shown the exports say so and write nothing.
TEST_F(BatchPrint, SheetCommandsActOnTheOpenTable)
{
    EXPECT_FALSE(form->File_ExportSheetTo_CLL());
    EXPECT_EQ(rec.last().text, QStringLiteral("请先打开一个表格。"));

    focusNode(form->TV3, -1003);
    ASSERT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
    const QString clt = tmp.file(QStringLiteral("开工报告.CLT"));
    rec.answerFile(clt);
    ASSERT_TRUE(form->File_ExportSheetTo_CLL()) << rec.texts().join(u'\n').toStdString();
    // A typed extension wins over the command's format.
    const QString typed = tmp.file(QStringLiteral("另存.xlsx"));
    rec.answerFile(typed);
    ASSERT_TRUE(form->File_ExportSheetTo_PDF());
    EXPECT_TRUE(test::readAll(typed).startsWith("PK"));

    // Another table takes the first one's content, under its own node.
    focusNode(form->TV3, -1004);
    ASSERT_TRUE(form->canImportToSheet());
    rec.answerFile(clt);
    ASSERT_TRUE(form->File_ImprotToSheet_cLL());
    EXPECT_EQ(form->Grid_Frame().ID(), -1004);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
    EXPECT_TRUE(form->Grid_Frame().Modified());
    table()->Undo();
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("第二张"));

    // A damaged file: a message, the table as it was.
    rec.answerFile(tmp.write(QStringLiteral("坏.CLT"), QByteArray("XLZ\x01\x02")));
    EXPECT_FALSE(form->File_ImprotToSheet_cLL());
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("第二张"));
    // ... and the next save stores the original.
    ASSERT_TRUE(form->FinishAndSaveEdit());
    EXPECT_EQ(storedFirstCell(-1004), QStringLiteral("第二张"));

    // An import that worked is stored under the table's own node by the next save.
    rec.answerFile(clt);
    ASSERT_TRUE(form->File_ImprotToSheet_cLL());
    ASSERT_TRUE(form->FinishAndSaveEdit());
    EXPECT_EQ(storedFirstCell(-1004), QStringLiteral("原值"));
}

// An import over a table that holds anything asks first; No leaves the table and its undo as
// they were, Yes replaces it as one step. An empty table is replaced without a question.
TEST_F(BatchPrint, ImportAsksBeforeReplacingATableThatHoldsAnything)
{
    const QString question = QStringLiteral("导入将替换当前表格的全部内容,是否继续?");
    focusNode(form->TV3, -1003);
    const QString clt = tmp.file(QStringLiteral("原值.CLT"));
    rec.answerFile(clt);
    ASSERT_TRUE(form->File_ExportSheetTo_CLL());

    focusNode(form->TV3, -1004);
    const QByteArray before = table()->SaveToBuffer();
    rec.clear();
    rec.answerFile(clt);
    rec.answer(MsgButton::No);
    EXPECT_FALSE(form->File_ImprotToSheet_cLL());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, question);
    EXPECT_EQ(rec.last().icon, MsgIcon::Question);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("第二张"));
    EXPECT_EQ(table()->SaveToBuffer(), before);

    rec.clear();
    rec.answerFile(clt);
    rec.answer(MsgButton::Yes);
    ASSERT_TRUE(form->File_ImprotToSheet_cLL());
    EXPECT_EQ(rec.texts(), QStringList{question});
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
    table()->Undo();
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("第二张"));

    // Emptied, the table takes the file without a word.
    table()->SetCellString(1, 1, 0, QString());
    rec.clear();
    rec.answerFile(clt);
    ASSERT_TRUE(form->File_ImprotToSheet_cLL());
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(u'\n').toStdString();
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
}
