#pragma once

#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "store/TNodeServer.h"
#include "store/ui/TNearGridS.h"
#include "support/TestSupport.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QMenu>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::cell {
class TCell;
}

namespace lumora::test {

// A table document holding `text` in its first cell, compressed as the project stores it.
QByteArray storedTable(const QString &text);
// The first cell of a stored table ("<not stored>" / "<not a table>" when it cannot be read).
QString firstCellOf(const QByteArray &stored);
// The node of `tree` with this ID; nullptr when none.
QTreeWidgetItem *findById(QTreeWidget *tree, int id);
// The IDs of the children of `item` (top level when null), in tree order.
QList<int> childIds(QTreeWidget *tree, QTreeWidgetItem *item);

// A template library installed where the program looks for libraries (one folder with a
// template folder and one table template) and a project with one project item, a folder and
// two tables, both holding stored documents; the document tree window over both, with a
// settings object and a recent-tables list of its own.
class TreeFormFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows written straight into the databases, before or after the trees were loaded.
    void insertTree(db::Connection &c, int id, int uid, int type, const QString &name,
                    const QByteArray &ole, int sortNo = 0);
    void addProjectRow(int id, int uid, int type, int sortNo, const QString &name, int pjid,
                       int modelId, int ishide = 0);
    void addDocument(int id, const QByteArray &ole);
    // The fixture's project: 工程一 (-1001) with the folder 开工资料 (-1002) holding the tables
    // 开工报告 (-1003, first cell "原值") and 开工报审表 (-1004, "第二张").
    void addFixtureProject();
    // Loads the trees again from the databases.
    void reload() { form->setWorkingTemplate(0); }

    // Focuses a node as a click would.
    void focusNode(QTreeWidget *tree, int id);
    // Selects these nodes (the first one focused), as ctrl-clicks would.
    void selectNodes(QTreeWidget *tree, const QList<int> &ids);
    // Types into the current cell as the user would; the cell stays in editing.
    void typeIntoCurrentCell(const QString &text);
    QString storedFirstCell(int id, int nodeType = 5);
    cell::TCell *table();

    // Values read from the project and the library.
    qint64 projectInt(const QString &sql, int id, qint64 fallback = -99999);
    QString projectText(const QString &sql, int id);
    qint64 libraryInt(const QString &sql, int id, qint64 fallback = -99999);

    QString libraryFile;
    TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TAppIni> ini;
    QMenu recentMenu;
    std::unique_ptr<TNearGridS> recent;
    std::unique_ptr<TNodeServer> server;
    std::unique_ptr<TTreeView1Form> form;
};

} // namespace lumora::test
