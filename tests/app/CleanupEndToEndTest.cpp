// "文件清理" in the program's window: a project with tables holding unused pictures (one of them
// open in the editor with an edit not yet stored), a linked .CLL, an embedded document, a
// damaged table stream and a picture link. The tables shrink as the report says, everything
// else stays byte for byte, the damaged table is listed, and after saving and reopening every
// table loads with its pictures in place.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "media/ui/TFRShowCell.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace lumora::test {
namespace {

using media::ui::TFRShowCell;

class CleanupEndToEnd : public ProgramFixture
{
protected:
    db::Connection &project() { return program->files().PJFileConn; }
    int idOf(const QString &name)
    {
        return int(project().queryInt(QStringLiteral("select ID from D_TreeStandard where NodeName = :n"), {{"n", name}}));
    }
    QHash<int, QByteArray> storedAll()
    {
        QHash<int, QByteArray> all;
        db::Statement q = project().prepare(QStringLiteral("select ID, OLE from D_DataResources"));
        while (q.next())
            all.insert(int(q.integer(0)), q.blob(1));
        return all;
    }
    // Adds a node beside the lots and its stored row.
    void addStored(int id, int parent, int nodeType, const QString &name, int fileType, const QByteArray &ole)
    {
        ASSERT_TRUE(project().exec(
            QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID) values (:id, :uid, :t, :s, :n, 0)"),
            {{"id", id}, {"uid", parent}, {"t", nodeType}, {"s", 900 - id}, {"n", name}}));
        ASSERT_TRUE(project().exec(
            QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) values (:id, '', :t, :ole)"),
            {{"id", id}, {"t", fileType}, {"ole", ole.isNull() ? QVariant() : QVariant(ole)}}));
    }
    static bool decode(const QByteArray &stored, cell::TCell *t)
    {
        QByteArray document;
        return TStreamZip::storedDocument(stored, &document) && t->ReadFromBuffer(document) > 0;
    }
    // Runs "文件清理": the window is started, its report read and the window closed.
    QList<QStringList> runCleanup()
    {
        QList<QStringList> report;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<TFRShowCell *>(QApplication::activeModalWidget());
            if (!window)
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *found = qobject_cast<TFRShowCell *>(w); found && found->isVisible())
                        window = found;
            if (!window)
                return;
            shown = true;
            // No backup is taken half-way through a run; save and close wait behind the modal
            // window.
            EXPECT_FALSE(program->mainForm().Timer_BackPJFile()->isActive());
            EXPECT_TRUE(window->isModal());
            EXPECT_EQ(window->windowTitle(), QStringLiteral("清理文件"));
            EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
            window->startButton()->click();
            EXPECT_TRUE(window->startButton()->isEnabled());
            const cell::TCell &c = window->control();
            for (int row = 1; row < c.GetRows(0); ++row) {
                QStringList line;
                for (int col = 1; col < c.GetCols(0); ++col)
                    line << c.GetCellString(col, row, 0);
                report << line;
            }
            window->closeButton()->click();
        });
        program->mainForm().action(QStringLiteral("RemovaRredImages"))->trigger();
        EXPECT_TRUE(shown) << "the clean-up window did not open";
        EXPECT_TRUE(program->mainForm().Timer_BackPJFile()->isActive()) << "the backup goes on afterwards";
        return report;
    }
};

TEST_F(CleanupEndToEnd, CleansTheProjectsTablesAndNothingElse)
{
    TMainForm &window = program->mainForm();
    QAction *command = window.action(QStringLiteral("RemovaRredImages"));
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->isEnabled()) << "no project open";

    newProjectWithFormworkLot(QStringLiteral("3层顶板模板安装"));
    EXPECT_TRUE(command->isEnabled());
    const QString file = tmp.file(QStringLiteral("User/清理工程.PST"));
    rec.answerFile(file);
    window.File_SaveASProject();
    ASSERT_TRUE(QFile::exists(file));

    // A second lot, stored with three unused pictures beside a used one.
    QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    tree().TV1->setCurrentItem(formwork);
    nextName = QStringLiteral("4层顶板模板安装");
    tree().Tree_addFileByTemplateNode();
    const int second = idOf(nextName);
    ASSERT_NE(second, 0);
    {
        QByteArray stored;
        ASSERT_TRUE(program->files().LoadNodeDocument(second, 156, &stored));
        cell::TCell t;
        ASSERT_TRUE(decode(stored, &t));
        t.SetCellImage(3, 30, 0, t.AddImageData(QByteArray(4000, 'k')), 2, 2, 2);
        for (int n = 0; n < 3; ++n)
            t.AddImageData(QByteArray(6000 + n, char('p' + n)));
        ASSERT_TRUE(program->files().SaveNodeDocument(second, 156, TStreamZip::CompressStream(t.SaveToBuffer()), false));
    }

    // The first lot open in the editor: a picture inserted, another inserted and deleted from
    // its cell, the edit not yet stored.
    QTreeWidgetItem *first = findItem(tree().TV3, QStringLiteral("3层顶板模板安装"));
    ASSERT_NE(first, nullptr);
    tree().TV3->setCurrentItem(first);
    QApplication::processEvents();
    const int firstId = idOf(QStringLiteral("3层顶板模板安装"));
    cell::TCell *open = grid().GetCell();
    ASSERT_NE(open, nullptr);
    const int kept = open->AddImageData(QByteArray(5000, 'K'));
    open->SetCellImage(2, 30, 0, kept, 2, 2, 2);
    const int dropped = open->AddImageData(QByteArray(7000, 'D'));
    open->SetCellImage(4, 30, 0, dropped, 2, 2, 2);
    open->SetCellImage(4, 30, 0, -1, 2, 2, 2);
    ASSERT_TRUE(grid().Modified());

    // Beside them: a linked .CLL with an unused picture, an embedded document, a damaged
    // table and a picture link.
    const int parent = int(project().queryInt(QStringLiteral("select UID from D_TreeStandard where ID = :id"), {{"id", second}}));
    cell::TCell linked;
    linked.AddImageData(QByteArray(3000, 'L'));
    const QByteArray linkedStream = TStreamZip::CompressStream(linked.SaveToBuffer());
    addStored(-7001, parent, 6, QStringLiteral("外部表格.CLL"), 6, linkedStream);
    addStored(-7002, parent, 139, QStringLiteral("嵌入文档"), 3, QByteArray("embedded document bytes"));
    QByteArray damaged = linkedStream;
    damaged.truncate(damaged.size() / 2);
    addStored(-7003, parent, 5, QStringLiteral("损坏的表格"), 6, damaged);
    addStored(-7004, parent, 6, QStringLiteral("现场照片.JPG"), 2, QByteArray());
    const QHash<int, QByteArray> before = storedAll();

    rec.clear();
    const QList<QStringList> report = runCleanup();
    EXPECT_TRUE(rec.texts().contains(QStringLiteral("已经清理完毕，请保存工程文件"))) << rec.texts().join(QLatin1Char('|')).toStdString();
    const QHash<int, QByteArray> after = storedAll();

    // The report: header, the two tables with their figures, the damaged one, the totals.
    ASSERT_GE(report.size(), 5);
    EXPECT_EQ(report.at(0).at(0), QStringLiteral("表格"));
    QHash<QString, QStringList> byName;
    for (const QStringList &line : report)
        byName.insert(line.at(0), line);
    const QStringList firstLine = byName.value(QStringLiteral("3层顶板模板安装"));
    const QStringList secondLine = byName.value(QStringLiteral("4层顶板模板安装"));
    ASSERT_FALSE(firstLine.isEmpty());
    ASSERT_FALSE(secondLine.isEmpty());
    EXPECT_EQ(firstLine.at(1), QStringLiteral("1"));
    EXPECT_EQ(secondLine.at(1), QStringLiteral("3"));
    EXPECT_EQ(secondLine.at(2).toLongLong(), before.value(second).size());
    EXPECT_EQ(secondLine.at(3).toLongLong(), after.value(second).size());
    EXPECT_LT(after.value(second).size(), before.value(second).size());
    EXPECT_EQ(firstLine.at(3).toLongLong(), after.value(firstId).size());
    EXPECT_FALSE(byName.value(QStringLiteral("损坏的表格")).value(4).isEmpty()) << "listed with its reason";
    for (int id : {-7001, -7002, -7003, -7004})
        EXPECT_EQ(after.value(id), before.value(id)) << "untouched: " << id;

    // The open table was stored first and reloaded cleaned; the project asks to be saved.
    EXPECT_EQ(grid().GetCell()->GetImageCount(), 1);
    EXPECT_EQ(grid().GetCell()->GetImageData(grid().GetCell()->GetCellImageIndex(2, 30, 0)), QByteArray(5000, 'K'));
    EXPECT_TRUE(program->files().Modified);

    window.File_SaveProject();
    window.File_CloseProject();
    ASSERT_TRUE(window.OpenProject(file));
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("3层顶板模板安装"), QByteArray(5000, 'K')},
                                      std::pair{QStringLiteral("4层顶板模板安装"), QByteArray(4000, 'k')}}) {
        QTreeWidgetItem *item = findItem(tree().TV3, name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        tree().TV3->setCurrentItem(item);
        QApplication::processEvents();
        cell::TCell *c = grid().GetCell();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetImageCount(), 1) << name.toStdString();
        int col = name.startsWith(u'3') ? 2 : 3;
        EXPECT_EQ(c->GetImageData(c->GetCellImageIndex(col, 30, 0)), bytes) << name.toStdString();
    }
    // Every stored table of the reopened project decodes.
    db::Statement q = project().prepare(QStringLiteral(
        "select r.ID, r.OLE from D_DataResources r join D_TreeStandard t on t.ID = r.ID where t.NodeType in (5, 156) and r.ID <> -7003"));
    int tables = 0;
    while (q.next()) {
        cell::TCell t;
        EXPECT_TRUE(decode(q.blob(1), &t)) << q.integer(0);
        for (int s = 0; s < t.GetTotalSheets(); ++s)
            for (int row = 0; row < t.GetRows(s); ++row)
                for (int col = 0; col < t.GetCols(s); ++col)
                    ASSERT_LT(t.GetCellImageIndex(col, row, s), t.GetImageCount()) << q.integer(0);
        ++tables;
    }
    EXPECT_GE(tables, 2);
}

// "清理无用图形" on a read-only table (a library form) refuses and leaves it alone.
TEST_F(CleanupEndToEnd, TheEditorCleanUpRefusesAReadOnlyTable)
{
    program->mainForm().File_NewProject();
    ASSERT_TRUE(showTemplate(QStringLiteral("模板安装检验批质量验收记录")));
    ASSERT_TRUE(grid().SheetReadOnly());
    const QByteArray before = grid().GetCell()->SaveToBuffer();
    rec.clear();
    grid().GetGridForm()->removeRedundantImages();
    EXPECT_EQ(rec.last().text, QStringLiteral("不能修改只读表格!"));
    EXPECT_EQ(grid().GetCell()->SaveToBuffer(), before);
}

} // namespace
} // namespace lumora::test
