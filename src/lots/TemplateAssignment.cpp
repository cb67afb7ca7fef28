/*
 * Reads and writes the template library's assignment data through a db::Connection: D_TreeStandard
 * columns of type-31 rows, row 0 of SystemTable and the T_BianHao numbering tree, plus one lookup
 * in a project's D_FenBuNode. The two caption helpers are pure string functions. assign and
 * setSubItemNames run all their updates in one db::Transaction and return at the first failed
 * statement without committing; setRequestForm runs a single statement with no transaction. Reads
 * signal a missing result as nullopt, an empty list or -400 rather than an error text.
 */
#include "lots/TemplateAssignment.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace lumora::lots {

QString TemplateAssignment::extractName(const QString &caption, const QString &start, const QString &end)
{
    // Example: caption "A-wall-lot", start "-", end "-lot". The start is found at 1, so the name
    // becomes "wall-lot". The end is then found at 4, and the name is cut to "wall". The end is
    // searched only after the start cut.
    QString name = caption;
    if (!start.isEmpty()) {
        const qsizetype at = caption.indexOf(start);
        if (at >= 0)
            name = caption.mid(at + start.size());
    }
    if (!end.isEmpty()) {
        const qsizetype at = name.indexOf(end);
        if (at >= 0)
            name.truncate(at);
    }
    return name.trimmed();
}

QString TemplateAssignment::subItemNameFromCaption(const QString &caption)
{
    QString name = caption;
    qsizetype at = name.indexOf(u' ');
    if (at >= 0)
        name = name.mid(at + 1);
    // Each pass drops through the next "_" and does nothing once none is left. "3 a_b_c_d_e"
    // becomes "a_b_c_d_e" after the space step and "e" after the four passes.
    for (int i = 0; i < 4; ++i) {
        at = name.indexOf(u'_');
        if (at >= 0)
            name = name.mid(at + 1);
    }
    static const QStringList endings{QStringLiteral("分项工程检验批质量验收记录"), QStringLiteral("工程检验批"),
                                     QStringLiteral("工程质量验收记录"), QStringLiteral("检验批质量验收记录"),
                                     QStringLiteral("工程检验批质量验收记录"), QStringLiteral("质量验收记录"),
                                     QStringLiteral("分项")};
    // Each ending is searched in the name as already cut by the ones before it. A later, shorter
    // ending such as "分项" can still cut further when it occurs earlier.
    for (const QString &e : endings) {
        at = name.indexOf(e);
        if (at >= 0)
            name.truncate(at);
    }
    return name.trimmed();
}

bool TemplateAssignment::assign(db::Connection &library, const QList<int> &ids, Level level, const QString &name,
                                int summaryId, bool keepName, bool keepId, QString *error)
{
    // With both parts kept there is nothing to set, so the call succeeds without touching the
    // database.
    if (keepName && keepId)
        return true;
    // Both arrays are indexed by Level (Division 0, ChildDivision 1, SubItem 2). Only these fixed
    // names enter the SQL text.
    static const char *nameColumns[] = {"F_SUBSECTIONCELLNAME", "F_CHILDSUBSECTIONNAME", "F_SUBENTRYNAME"};
    static const char *idColumns[] = {"F_SUBSECTIONCELLID", "F_CHILDSUBSECTIONCELLID", "F_SUBENTRYCELLID"};
    QStringList sets;
    if (!keepName)
        sets << QString::fromLatin1(nameColumns[level]) + QStringLiteral(" = :name");
    if (!keepId)
        sets << QString::fromLatin1(idColumns[level]) + QStringLiteral(" = :sid");
    // An ID whose row has another NodeType matches nothing and still counts as success.
    const QString sql = QStringLiteral("update D_TreeStandard set %1 where ID = :id and NodeType = 31").arg(sets.join(QStringLiteral(", ")));
    db::Transaction t(library);
    if (!t.isActive()) {
        *error = t.lastError();
        return false;
    }
    for (int id : ids) {
        db::Bindings b{{"id", id}};
        if (!keepName)
            b.append(db::Binding("name", name));
        if (!keepId)
            b.append(db::Binding("sid", summaryId));
        if (!library.exec(sql, b)) {
            *error = library.lastError();
            return false;
        }
    }
    if (!t.commit()) {
        *error = t.lastError();
        return false;
    }
    return true;
}

bool TemplateAssignment::setSubItemNames(db::Connection &library, const QList<std::pair<int, QString>> &names,
                                         QString *error)
{
    db::Transaction t(library);
    if (!t.isActive()) {
        *error = t.lastError();
        return false;
    }
    // Unlike assign, this update has no NodeType filter, so any row ID is written.
    for (const auto &[id, name] : names)
        if (!library.exec(QStringLiteral("update D_TreeStandard set F_SUBENTRYNAME = :name where ID = :id"),
                          {{"name", name}, {"id", id}})) {
            *error = library.lastError();
            return false;
        }
    if (!t.commit()) {
        *error = t.lastError();
        return false;
    }
    return true;
}

std::optional<std::pair<int, QString>> TemplateAssignment::requestForm(db::Connection &library)
{
    db::Statement q = library.prepare(QStringLiteral("select NodeID, NodeName from SystemTable where ID = 0"));
    if (!q.isValid() || !q.next())
        return std::nullopt;
    return std::pair<int, QString>{int(q.integer(0)), q.text(1)};
}

bool TemplateAssignment::setRequestForm(db::Connection &library, int nodeId, QString *error)
{
    // An existing row 0 gets only its NodeID changed and keeps its NodeName. The fixed name is
    // written only when the row is created.
    const bool exists = library.queryInt(QStringLiteral("select count(*) from SystemTable where ID = 0")) > 0;
    const bool ok = exists ? library.exec(QStringLiteral("update SystemTable set NodeID = :n where ID = 0"), {{"n", nodeId}})
                           : library.exec(QStringLiteral("insert into SystemTable (ID, NodeID, NodeName) values (0, :n, :name)"),
                                          {{"n", nodeId}, {"name", QStringLiteral("工程报验单")}});
    if (!ok)
        *error = library.lastError();
    return ok;
}

QList<TemplateAssignment::NumberingEntry> TemplateAssignment::numberingEntries(db::Connection &library, int parent)
{
    QList<NumberingEntry> out;
    db::Statement q = library.prepare(
        QStringLiteral("select ID, UID, VID, NodeType, NodeName from T_BianHao where UID = :p order by ID desc"));
    if (!q.isValid())
        return out;
    q.bind(QStringLiteral("p"), parent);
    // Rows arrive highest ID first, so with more than 1000 children only the 1000 highest IDs are
    // kept. A failed prepare gives the same empty list as a parent with no children.
    while (q.next() && out.size() < 1000)
        out << NumberingEntry{int(q.integer(0)), int(q.integer(1)), int(q.integer(2)), int(q.integer(3)), q.text(4)};
    return out;
}

int TemplateAssignment::numberingParent(db::Connection &library, int id)
{
    // -400 is the value queryInt is given for a missing row, so callers must test for it rather
    // than for 0.
    return int(library.queryInt(QStringLiteral("select UID from T_BianHao where ID = :id"), {{"id", id}}, -400));
}

int TemplateAssignment::folderEntry(db::Connection &project, int folderId)
{
    return int(project.queryInt(QStringLiteral("select LeibieID from D_FenBuNode where ID = :id"), {{"id", folderId}}, -400));
}

} // namespace lumora::lots
