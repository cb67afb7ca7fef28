/*
 * Writes each seed database by creating the file afresh with the program's schema code, then
 * adding rows through small insert helpers that each return the connection's success, so every
 * step of a file chains with `&&`. The first failing step ends that chain, and `fail` turns the
 * connection's last error into the message. Stored tables are built in the cell engine, then saved
 * and compressed before they go in as blobs. The files are written in a fixed order (project, old
 * project, library), and a failure returns before the later files are written.
 */
#include "ProjectDbSeeds.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QFile>
#include <QVariant>

namespace lumora::fuzzseeds {

namespace {

// Returns the compressed saved buffer of a 5-column, 6-row table holding a string, a note and a
// merged block, plus a formula when `withFormula` is set.
QByteArray storedTable(const QString &text, bool withFormula)
{
    cell::TCell t;
    t.SetCols(5, 0);
    t.SetRows(6, 0);
    t.SetCellString(1, 1, 0, text);
    t.SetCellNote(2, 2, 0, QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"));
    t.MergeCells(1, 3, 3, 4, 0);
    if (withFormula)
        t.SetFormula(3, 3, 0, QStringLiteral("SUM(A1:B2)"));
    return TStreamZip::CompressStream(t.SaveToBuffer());
}

// A new plain database with small pages and our schema of `kind`.
bool create(db::Connection &c, const QString &path, store::ProjectSchema::Kind kind)
{
    // Removing the old file first means each run starts from an empty file rather than one left by
    // an earlier run.
    QFile::remove(path);
    // The page size has to be set before the schema adds any tables, because SQLite applies a new
    // page size only while the database is still empty.
    return c.open(path, QString(), db::Connection::OpenMode::Create)
        && c.exec(QStringLiteral("PRAGMA page_size = 512"))
        && store::ProjectSchema::create(c, kind);
}

bool node(db::Connection &c, int id, int uid, int type, int sort, const QString &name)
{
    // Every node belongs to project -1001, with ModelID 0, and starts visible; the root is the
    // node whose UID is -1.
    return c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                                 "ModelID, ishide) values (:id, :uid, :t, :s, :n, -1001, 0, 0)"),
                  {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", name}});
}

bool document(db::Connection &c, int id, const QByteArray &ole, int oletype)
{
    return c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) "
                                 "values (:id, '.CLL', :t, :ole)"),
                  {{"id", id}, {"t", oletype}, {"ole", ole}});
}

bool templ(db::Connection &c, int id, int uid, int type, int sort, const QString &name, const QByteArray &ole)
{
    // ModelID repeats the row's ID. An empty `ole` is stored as NULL, so folder rows carry no
    // document.
    return c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, "
                                 "ModelID, ModelSign, OLE) values (:id, :uid, :t, :s, :n, :id, 'T', :ole)"),
                  {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", name},
                   {"ole", ole.isEmpty() ? QVariant() : QVariant(ole)}});
}

bool fail(db::Connection &c, const QString &file, QString *error)
{
    // `error` may be null, in which case the caller gets only the false.
    if (error)
        *error = file + QStringLiteral(": ") + c.lastError();
    return false;
}

} // namespace

bool writeProjectDbSeeds(const QString &folder, QString *error)
{
    QDir().mkpath(folder);
    {
        // A project: root, two folders, three tables (one with a formula), a picture, a hidden
        // node and a node made from the template (positive ID).
        db::Connection c;
        const QString file = folder + QStringLiteral("/project.db");
        // The hide update comes after the node inserts so that row -1004 exists when it is
        // updated. Stored tables use oletype 6 and the picture uses 2.
        const bool ok = create(c, file, store::ProjectSchema::Kind::Project)
            && node(c, -1001, -1, 150, 1, QStringLiteral("工程1"))
            && node(c, -1002, -1001, 4, 1, QStringLiteral("施工管理"))
            && node(c, -1003, -1002, 5, 1, QStringLiteral("开工报告"))
            && node(c, -1004, -1002, 5, 2, QStringLiteral("技术交底"))
            && node(c, -1005, -1001, 4, 2, QStringLiteral("质量验收"))
            && node(c, -1006, -1005, 5, 1, QStringLiteral("隐蔽验收"))
            && node(c, -1007, -1005, 6, 2, QStringLiteral("照片"))
            && node(c, 12, -1001, 4, 3, QStringLiteral("模板节点"))
            && c.exec(QStringLiteral("update D_TreeStandard set ishide = 1 where ID = -1004"))
            && document(c, -1003, storedTable(QStringLiteral("开工报告内容"), true), 6)
            && document(c, -1004, storedTable(QStringLiteral("技术交底"), false), 6)
            && document(c, -1006, storedTable(QStringLiteral("隐蔽验收"), false), 6)
            && document(c, -1007, QByteArray("\xff\xd8\xff\xe0 picture", 12), 2);
        if (!ok)
            return fail(c, file, error);
    }
    {
        // A project of an older schema: an empty tree, which the upgrade gives its root.
        db::Connection c;
        const QString file = folder + QStringLiteral("/old-project.db");
        // Only the schema is created here: the tree is left with no rows at all.
        if (!create(c, file, store::ProjectSchema::Kind::Project))
            return fail(c, file, error);
    }
    {
        // A template library: folders and templates, each template's document in its tree row.
        db::Connection c;
        const QString file = folder + QStringLiteral("/library.db");
        // The model information is written before the templates; each template keeps its document
        // in the OLE column of its own tree row.
        const bool ok = create(c, file, store::ProjectSchema::Kind::TemplateLibrary)
            && store::ProjectSchema::writeModelInfo(c, QStringLiteral("测试库"), QStringLiteral("全国"),
                                                    QStringLiteral("2013"), QStringLiteral("T"))
            && templ(c, 1, -1, 1, 1, QStringLiteral("通用表格"), {})
            && templ(c, 2, 1, 2, 1, QStringLiteral("开工报告"), storedTable(QStringLiteral("开工报告模板"), true))
            && templ(c, 3, -1, 1, 2, QStringLiteral("主体结构"), {})
            && templ(c, 4, 3, 31, 1, QStringLiteral("模板安装"), storedTable(QStringLiteral("模板安装模板"), false));
        if (!ok)
            return fail(c, file, error);
    }
    // This is reached only when all three files have been written.
    return true;
}

} // namespace lumora::fuzzseeds
