// Find and replace across tables in the program's window: tables made from the library, an
// edit not yet stored in the open table, F3's window finding a text two tables away, replace-all
// with the open table reloaded, and the page setup of a whole branch read back.
#include "ProgramFixture.h"

#include "batch/BatchRunner.h"
#include "batch/PageSetupJob.h"
#include "batch/ui/TFRFindetextinGridNode.h"
#include "batch/ui/TFRSheetSetup.h"
#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QDir>
#include <QPoint>
#include <QTabWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdio>

namespace lumora::test {
namespace {

class BatchEndToEnd : public ProgramFixture
{
protected:
    // Adds a formwork lot named `name` after the project's tables.
    void addLot(const QString &name)
    {
        QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
        ASSERT_NE(formwork, nullptr);
        tree().TV1->setCurrentItem(formwork);
        nextName = name;
        tree().Tree_addFileByTemplateNode();
        ASSERT_NE(findItem(tree().TV3, name), nullptr);
    }
    void show(const QString &name)
    {
        QTreeWidgetItem *item = findItem(tree().TV3, name);
        ASSERT_NE(item, nullptr);
        tree().setCurTV(tree().TV3);
        tree().TV3->clearSelection();
        tree().TV3->setCurrentItem(item);
        item->setSelected(true);
        QApplication::processEvents();
    }
    // An empty, editable cell of the shown table outside any merged area, from row 10 on.
    QPoint freeCell(int skip = 0)
    {
        cell::TCell *c = grid().GetCell();
        for (int r = 10; r < c->GetRows(0); ++r)
            for (int col = 1; col < c->GetCols(0); ++col) {
                int c1, r1, c2, r2;
                if (c->GetMergeRange(col, r, 0, c1, r1, c2, r2) == 0 && c->GetCellInput(col, r, 0) != 5
                    && c->GetCellString(col, r, 0).isEmpty() && skip-- == 0)
                    return {col, r};
            }
        return {};
    }
    int idOf(const QString &name)
    {
        QTreeWidgetItem *item = findItem(tree().TV3, name);
        return item ? TTreeNode::dataOf(item)->id : 0;
    }
    bool readStored(const QString &name, cell::TCell *cell)
    {
        QByteArray stream, document;
        const int id = idOf(name);
        return program->files().LoadNodeDocument(id, 156, &stream) && TStreamZip::storedDocument(stream, &document)
            && cell->ReadFromBuffer(document) > 0;
    }
};

TEST_F(BatchEndToEnd, FindReplaceAndPageSetupOverTheProject)
{
    newProjectWithFormworkLot(QStringLiteral("1层"));
    for (int k = 2; k <= 4; ++k)
        addLot(QStringLiteral("%1层").arg(k));
    // A text in the third table, stored by leaving it.
    show(QStringLiteral("3层"));
    const QPoint at = freeCell(), edit = freeCell(1);
    ASSERT_FALSE(at.isNull());
    typeInto(at.x(), at.y(), QStringLiteral("独特的检查结论"));
    show(QStringLiteral("1层"));
    // An edit of the open table not yet stored.
    typeInto(edit.x(), edit.y(), QStringLiteral("未存的独特编辑"));
    ASSERT_TRUE(grid().Modified());

    // F3 opens the find window; one press finds the text in the third table and opens it.
    QAction *f3 = tree().action(QStringLiteral("FindtextbyGrid"));
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->shortcut(), QKeySequence(Qt::Key_F3));
    f3->trigger();
    batch::TFRFindetextinGridNode *find = tree().findForm();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("查找"));
    find->CbFindText->setEditText(QStringLiteral("检查结论"));
    const QString shots = qEnvironmentVariable("LUMORA_SHOTS");
    if (!shots.isEmpty())
        for (int tab = 0; tab < 3; ++tab) {
            find->PageControl1->setCurrentIndex(tab);
            QApplication::processEvents();
            find->grab().save(QDir(shots).filePath(QStringLiteral("e2e-find-tab%1.png").arg(tab + 1)));
        }
    find->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(find->findNext());
    EXPECT_EQ(grid().ID(), idOf(QStringLiteral("3层")));
    EXPECT_EQ(grid().GetCell()->GetCurrentRow(), at.y());
    EXPECT_EQ(grid().GetCell()->GetCurrentCol(), at.x());

    // Back in the first table, with another edit not yet stored; replace-all over every table.
    find->hide();
    show(QStringLiteral("1层"));
    grid().GetCell()->SetCellString(edit.x(), edit.y(), 0, QStringLiteral("又一个独特编辑"));
    grid().setModified(true);
    find->show();
    find->StringGrid1->item(0, 1)->setText(QStringLiteral("独特"));
    find->StringGrid1->item(0, 2)->setText(QStringLiteral("唯一"));
    find->StringGrid1->item(0, 3)->setText(QString());
    find->ReplaceScope->setCurrentIndex(2);
    // The main window's bar during the run, with its stop button.
    const auto bar = tree().stoppableProgress;
    tree().stoppableProgress = [&](int done, int total) {
        const bool go = bar ? bar(done, total) : true;
        if (!shots.isEmpty() && done == 2)
            program->mainForm().grab().save(QDir(shots).filePath(QStringLiteral("e2e-replace-progress.png")));
        return go;
    };
    const batch::BatchSummary s = find->startReplace();
    tree().stoppableProgress = bar;
    if (!shots.isEmpty())
        std::fprintf(stderr, "summary: %s\n", qPrintable(rec.last().text));
    EXPECT_EQ(s.changed.size(), 2) << s.text().toStdString();
    // The open table was stored first, then reloaded with the replacement.
    EXPECT_EQ(grid().GetCell()->GetCellString(edit.x(), edit.y(), 0), QStringLiteral("又一个唯一编辑"));
    EXPECT_FALSE(grid().Modified());
    cell::TCell third;
    ASSERT_TRUE(readStored(QStringLiteral("3层"), &third));
    EXPECT_EQ(third.GetCellString(at.x(), at.y(), 0), QStringLiteral("唯一的检查结论"));
    EXPECT_TRUE(tree().isEnabled());

    // Page setup of the whole project branch, read back from the stored tables.
    tree().TV3->clearSelection();
    tree().TV3->topLevelItem(0)->setSelected(true);
    tree().askSheetSetup = [](batch::TFRSheetSetup &dialog) {
        dialog.SEditLMargin->setText(QStringLiteral("30"));
        dialog.RbLandscape->setChecked(true);
        return true;
    };
    tree().ALLSheetSetup();
    for (const char *name : {"2层", "4层"}) {
        cell::TCell t;
        ASSERT_TRUE(readStored(QString::fromUtf8(name), &t));
        t.SetCurSheet(0);
        EXPECT_EQ(t.PrintGetMargin(0), 300) << name;
        EXPECT_EQ(t.PrintGetOrient(), 1) << name;
    }
}

} // namespace
} // namespace lumora::test
