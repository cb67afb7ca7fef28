/*
 * Builds a template library and a project on disk, loads them into a node server and shows the
 * document tree window over both, for tests that drive that window. SetUp follows a fixed order:
 * the settings object is installed globally, the library is written and closed, and the server is
 * built from it. The project is then opened through the server's own connection and filled before
 * the form is made, so the form's first load already sees the project rows. The remaining helpers
 * write rows straight into either database, drive tree selection and cell typing the way a user
 * would, and read stored documents and single values back. TearDown releases the form first
 * because it was built over the server.
 */
#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellEditor.h"
#include "cell/view/CellView.h"
#include "numbering/ui/TFROnlyFileGetSerialNumber.h"
#include "editor/ui/TGrid.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TTreeNode.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora::test {

using store::ProjectSchema;

// Writes the text into cell (1,1) of sheet 0 of an empty table and compresses the saved buffer;
// firstCellOf reverses both steps.
QByteArray storedTable(const QString &text)
{
    cell::TCell table;
    table.SetCellString(1, 1, 0, text);
    return TStreamZip::CompressStream(table.SaveToBuffer());
}

// Each stage that fails gives its own marker, so a failed expectation shows whether decompression
// or parsing stopped the read; a ReadFromBuffer result of zero or less counts as not a table.
QString firstCellOf(const QByteArray &stored)
{
    QByteArray plain;
    if (TStreamZip::UnCompressStream(stored, &plain) != TStreamZip::Result::Ok)
        return QStringLiteral("<not stored>");
    cell::TCell table;
    if (table.ReadFromBuffer(plain) <= 0)
        return QStringLiteral("<not a table>");
    return table.GetCellString(1, 1, 0);
}

QTreeWidgetItem *findById(QTreeWidget *tree, int id)
{
    // QTreeWidgetItemIterator visits every item depth-first, collapsed branches included; items
    // without node data are skipped, and the first match wins.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const TNodeData *d = TTreeNode::dataOf(*it); d && d->id == id)
            return *it;
    return nullptr;
}

QList<int> childIds(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QList<int> ids;
    // A null item means the top level; an item without node data adds 0, so the list always has
    // one entry per child.
    const int n = item ? item->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        const TNodeData *d = TTreeNode::dataOf(item ? item->child(i) : tree->topLevelItem(i));
        ids << (d ? d->id : 0);
    }
    return ids;
}

void TreeFormFixture::SetUp()
{
    // The support folder is created first so the TDirServer is given a folder that exists.
    QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
    dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
    ini = std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1000, dirs->SysPath());
    // Installed globally here, and reset to null in TearDown while the object still exists.
    TAppIni::setInstance(ini.get());
    QDir().mkpath(dirs->Template() + QStringLiteral("/北京"));
    libraryFile = dirs->Template() + QStringLiteral("/北京/core2003.mdb");
    QString error;
    ASSERT_TRUE(ProjectSchema::createFile(libraryFile, ProjectSchema::Kind::TemplateLibrary, &error))
        << error.toStdString();
    {
        db::Connection c;
        ASSERT_TRUE(c.open(libraryFile, db::kDatabasePassword));
        ASSERT_TRUE(ProjectSchema::writeModelInfo(c, QStringLiteral("建筑工程资料"),
                                                  QStringLiteral("北京"), QStringLiteral("2003"),
                                                  QStringLiteral("JZ-TEST")));
        // The root folder has UID -1 and a null QByteArray, which insertTree turns into an SQL
        // NULL; row 10 sits below it and carries a stored table.
        insertTree(c, 1, -1, 1, QStringLiteral("施工管理"), QByteArray());
        insertTree(c, 10, 1, 2, QStringLiteral("开工报告模板"), storedTable(QStringLiteral("模板内容")));
    }
    server = std::make_unique<TNodeServer>(*dirs, nullptr);
    // Only row 10 is counted as a template, so the root folder does not count.
    ASSERT_EQ(server->TemplateFileInfo().TemplateCount(), 1);

    const QString project = tmp.file(QStringLiteral("工程.PST"));
    ASSERT_TRUE(ProjectSchema::createFile(project, ProjectSchema::Kind::Project, &error))
        << error.toStdString();
    // The project is opened through the server's own connection, so addProjectRow, addDocument and
    // projectInt all write and read the same file the form sees.
    ASSERT_TRUE(server->PJFileConn.open(project, db::kDatabasePassword));
    dirs->ProjectFileName = project;
    recent = std::make_unique<TNearGridS>(&server->PJFileConn);
    recent->setParentMenu(&recentMenu);
    server->setNearGridS(recent.get());
    // Rows are added before the form exists, so the load in setWorkingTemplate below already shows
    // them.
    addFixtureProject();

    form = std::make_unique<TTreeView1Form>(*server);
    form->resize(300, 500);
    form->show();
    form->Grid_Frame().GetGridForm()->resize(600, 400);
    form->Grid_Frame().GetGridForm()->show();
    form->setWorkingTemplate(0);
    // The new-table dialog takes its name from the name hook the tests answer, the rest as it
    // stands.
    form->askNewTable = [this](TFROnlyFileGetSerialNumber &dialog) {
        QString name = dialog.Nodecaption();
        if (!form->askName || !form->askName(QString(), QString(), name))
            return false;
        dialog.setNodecaption(name);
        dialog.confirm();
        return dialog.result() == QDialog::Accepted;
    };
}

void TreeFormFixture::TearDown()
{
    // The form goes first because it holds the server it was built with.
    form.reset();
    server.reset();
    recent.reset();
    TAppIni::setInstance(nullptr);
}

void TreeFormFixture::insertTree(db::Connection &c, int id, int uid, int type, const QString &name,
                                 const QByteArray &ole, int sortNo)
{
    // A sortNo of 0 falls back to the ID, so row 10 inserted without a sort number gets SortNo 10.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, "
                                      "NodeName, OLE) values (:id, :uid, :t, :s, :n, :ole)"),
                       {{"id", id}, {"uid", uid}, {"t", type}, {"s", sortNo ? sortNo : id},
                        {"n", name}, {"ole", ole.isNull() ? QVariant() : QVariant(ole)}}))
        << c.lastError().toStdString();
}

void TreeFormFixture::addProjectRow(int id, int uid, int type, int sortNo, const QString &name,
                                    int pjid, int modelId, int ishide)
{
    // ModelSign is fixed to the code written as model info in SetUp, so every project row matches
    // the fixture's library.
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                       "ModelID, ModelSign, ishide) values (:id, :uid, :t, :s, :n, :p, :m, 'JZ-TEST', :h)"),
        {{"id", id}, {"uid", uid}, {"t", type}, {"s", sortNo}, {"n", name}, {"p", pjid},
         {"m", modelId}, {"h", ishide}}))
        << server->PJFileConn.lastError().toStdString();
}

void TreeFormFixture::addDocument(int id, const QByteArray &ole)
{
    // The document is keyed by the tree row's ID; postfix, oletype and creation time are fixed
    // values.
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE, createtime) "
                       "values (:id, '.CLL', 6, :ole, '2024-03-01 08:00:00')"),
        {{"id", id}, {"ole", ole}}))
        << server->PJFileConn.lastError().toStdString();
}

void TreeFormFixture::addFixtureProject()
{
    // The project item is its own PJID with UID -1; both tables use ModelID 10, which is the
    // library template row.
    addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程一"), -1001, 0);
    addProjectRow(-1002, -1001, 4, 1, QStringLiteral("开工资料"), -1001, 1);
    addProjectRow(-1003, -1002, 5, 1, QStringLiteral("开工报告"), -1001, 10);
    addProjectRow(-1004, -1002, 5, 2, QStringLiteral("开工报审表"), -1001, 10);
    addDocument(-1003, storedTable(QStringLiteral("原值")));
    addDocument(-1004, storedTable(QStringLiteral("第二张")));
}

void TreeFormFixture::focusNode(QTreeWidget *tree, int id)
{
    QTreeWidgetItem *item = findById(tree, id);
    // ASSERT_NE in a void helper only returns from the helper, so the calling test keeps running
    // after a failure.
    ASSERT_NE(item, nullptr) << id;
    tree->setCurrentItem(item);
}

void TreeFormFixture::selectNodes(QTreeWidget *tree, const QList<int> &ids)
{
    // Only the first ID becomes the current item; the others are only added to the selection, and
    // setCurTV then marks this tree as the active one.
    tree->clearSelection();
    for (int i = 0; i < ids.size(); ++i) {
        QTreeWidgetItem *item = findById(tree, ids.at(i));
        ASSERT_NE(item, nullptr) << ids.at(i);
        if (i == 0)
            tree->setCurrentItem(item);
        item->setSelected(true);
    }
    form->setCurTV(tree);
}

void TreeFormFixture::typeIntoCurrentCell(const QString &text)
{
    cell::CellView *view = form->Grid_Frame().GetCellView();
    for (int i = 0; i < text.size(); ++i) {
        // The first key goes to the view so that editing starts; every later key goes to the
        // editor that editing opened, and each key uses Key_unknown so that only its text matters.
        QWidget *target = i == 0 ? static_cast<QWidget *>(view) : view->editor();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, 1));
        QCoreApplication::sendEvent(target, &press);
        ASSERT_TRUE(view->isEditing()) << i;
    }
}

QString TreeFormFixture::storedFirstCell(int id, int nodeType)
{
    QByteArray stored;
    // The node type picks the stored document; the marker distinguishes a missing document from an
    // unreadable one.
    if (!server->LoadNodeDocument(id, nodeType, &stored))
        return QStringLiteral("<no document>");
    return firstCellOf(stored);
}

cell::TCell *TreeFormFixture::table()
{
    return form->Grid_Frame().GetCell();
}

qint64 TreeFormFixture::projectInt(const QString &sql, int id, qint64 fallback)
{
    // The default fallback of -99999 is returned when no row matches.
    return server->PJFileConn.queryInt(sql, {{"id", id}}, fallback);
}

QString TreeFormFixture::projectText(const QString &sql, int id)
{
    db::Statement q = server->PJFileConn.prepare(sql);
    if (!q.isValid() || !q.bind(QStringLiteral("id"), id) || !q.next())
        return QStringLiteral("<none>");
    return q.text(0);
}

qint64 TreeFormFixture::libraryInt(const QString &sql, int id, qint64 fallback)
{
    // Same as projectInt, but reads the library through the server's TemplateFileConn.
    return server->TemplateFileConn.queryInt(sql, {{"id", id}}, fallback);
}

} // namespace lumora::test
