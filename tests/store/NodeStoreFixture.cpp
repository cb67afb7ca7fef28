/*
 * Implements NodeStoreFixture. SetUp gives each test a TNodeServer with a freshly created project
 * file and template library, both opened with db::kDatabasePassword. The library's model info sets
 * the sign "JZ-TEST" that created nodes later carry as ModelSign. The add helpers seed rows and
 * use ASSERT_TRUE, so a failed insert marks the test failed and reports the SQL error, although
 * only the helper itself returns. The project helpers read single values back, and
 * makeFolderWithTables and source build a small tree and TCopySource descriptions.
 */
#include "NodeStoreFixture.h"

#include "DbFixtures.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"

#include <QDir>

namespace lumora::test {

using store::ProjectSchema;

// The order matters: the server is built from the directory server, and both databases must be
// open before any helper or test touches them.
void NodeStoreFixture::SetUp()
{
    QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
    dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
    server = std::make_unique<TNodeServer>(*dirs, nullptr);
    const QString project = tmp.file(QStringLiteral("工程.PST"));
    ASSERT_TRUE(makeProjectFile(project));
    ASSERT_TRUE(server->PJFileConn.open(project, db::kDatabasePassword));
    const QString library = tmp.file(QStringLiteral("core.mdb"));
    QString error;
    ASSERT_TRUE(ProjectSchema::createFile(library, ProjectSchema::Kind::TemplateLibrary, &error))
        << error.toStdString();
    ASSERT_TRUE(server->TemplateFileConn.open(library, db::kDatabasePassword));
    ASSERT_TRUE(ProjectSchema::writeModelInfo(server->TemplateFileConn, QStringLiteral("测试库"),
                                              QStringLiteral("北京"), QStringLiteral("2003"),
                                              QStringLiteral("JZ-TEST")));
}

void NodeStoreFixture::TearDown()
{
    // Releases the server, and with it both of its open connections, at the end of each test.
    server.reset();
}

// The ID doubles as SortNo. A null ole binds NULL while an empty non-null array binds an empty
// blob, and the one marks value fills all six mark columns.
void NodeStoreFixture::addTemplateRow(int id, int uid, int nodeType, const QString &name,
                                      const QByteArray &ole, const QString &marks)
{
    ASSERT_TRUE(server->TemplateFileConn.exec(
        QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, OLE, "
                       "shigong_zj, jianli_zj, guanli_zj, danganguan_zj, jianshe_zj, shiji_zj) "
                       "values (:id, :uid, :t, :id, :n, :ole, :m, :m, :m, :m, :m, :m)"),
        {{"id", id}, {"uid", uid}, {"t", nodeType}, {"n", name},
         {"ole", ole.isNull() ? QVariant() : QVariant(ole)}, {"m", marks}}))
        << server->TemplateFileConn.lastError().toStdString();
}

// Writes only the tree row. Table nodes that need a document are paired with addDocumentRow.
void NodeStoreFixture::addProjectRow(int id, int uid, int nodeType, int sortNo, const QString &name,
                                     int pjid, int modelId)
{
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                       "ModelID) values (:id, :uid, :t, :s, :n, :p, :m)"),
        {{"id", id}, {"uid", uid}, {"t", nodeType}, {"s", sortNo}, {"n", name}, {"p", pjid},
         {"m", modelId}}))
        << server->PJFileConn.lastError().toStdString();
}

// Every seeded document row gets postfix ".CLL" and oletype 6, whatever node it belongs to.
void NodeStoreFixture::addDocumentRow(int id, const QByteArray &ole)
{
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) values (:id, '.CLL', 6, :ole)"),
        {{"id", id}, {"ole", ole}}))
        << server->PJFileConn.lastError().toStdString();
}

// The ID doubles as SortNo, and F_FILTER is always 'Project'.
void NodeStoreFixture::addItem(int id, int uid, int nodeType, const QString &name, int pjid,
                               const QString &value)
{
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("insert into D_ItemInfo (ID, UID, NodeType, NodeName, Value, F_FILTER, "
                       "SortNo, PJID) values (:id, :uid, :t, :n, :v, 'Project', :id, :p)"),
        {{"id", id}, {"uid", uid}, {"t", nodeType}, {"n", name}, {"v", value}, {"p", pjid}}))
        << server->PJFileConn.lastError().toStdString();
}

// The table and where text are spliced into the SQL, and id is bound only when the where text
// contains ":id".
int NodeStoreFixture::projectCount(const QString &table, const QString &where, int id)
{
    const QString sql = QStringLiteral("select count(*) from %1 where %2").arg(table, where);
    return int(server->PJFileConn.queryInt(sql, where.contains(QStringLiteral(":id"))
                                                    ? db::Bindings{{"id", id}}
                                                    : db::Bindings{}));
}

// Binds :id and returns the first column of the first row. A missing row yields "<no row>", which
// none of the tests' expected values equal, so it can't pass as a match.
QString NodeStoreFixture::projectText(const QString &sql, int id)
{
    db::Statement q = server->PJFileConn.prepare(sql);
    q.bind(QStringLiteral("id"), id);
    return q.next() ? q.text(0) : QStringLiteral("<no row>");
}

// Returns the stored OLE bytes as they are. "<no row>" for a missing ID keeps a missing row from
// passing for an empty document.
QByteArray NodeStoreFixture::projectDocument(int id)
{
    db::Statement q = server->PJFileConn.prepare(QStringLiteral("select OLE from D_DataResources where ID = :id"));
    q.bind(QStringLiteral("id"), id);
    return q.next() ? q.blob(0) : QByteArray("<no row>");
}

// Builds project -1000 with folder -1001 holding sub-division node -1002, which has its
// D_FenBuNode row and tables -1003 and -1004 with documents, and a second folder -1005 under the
// project.
void NodeStoreFixture::makeFolderWithTables()
{
    addProjectRow(-1000, -1, 150, 1, QStringLiteral("工程"), -1000);
    addProjectRow(-1001, -1000, 4, 1, QStringLiteral("资料"), -1000);
    addProjectRow(-1002, -1001, 105, 1, QStringLiteral("地基(3)"), -1000, 40);
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("insert into D_FenBuNode (ID, LeibieID, VID, NodeName) values (-1002, 2, 9, '地基')")));
    addProjectRow(-1003, -1002, 5, 1, QStringLiteral("表A"), -1000, 41);
    addDocumentRow(-1003, "document A");
    addProjectRow(-1004, -1002, 156, 2, QStringLiteral("表B"), -1000, 42);
    addDocumentRow(-1004, "document B");
    addProjectRow(-1005, -1000, 4, 2, QStringLiteral("目标"), -1000);
}

// Every source gets PJid -1000, the project makeFolderWithTables builds, and the children are
// moved into it.
TCopySource NodeStoreFixture::source(int id, int type, const QString &caption, QList<TCopySource> children)
{
    TCopySource s;
    s.id = id;
    s.NodeType = type;
    s.PJid = -1000;
    s.caption = caption;
    s.children = std::move(children);
    return s;
}

} // namespace lumora::test
