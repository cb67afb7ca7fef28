/*
 * Reads and writes a node's per-party mark in D_TreeStandard and provides the small rules around
 * marks: which text counts as set, what a toggle writes, which node types are folders, and which
 * caption names which party. store and read format the party's column name into the SQL text, so
 * both check the party range before building the statement. read normalises every blank or
 * unreadable value to the cleared mark, so callers compare against exactly two texts.
 */
#include "output/VolumeMarks.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TExportNodeData.h"

namespace lumora {

namespace col = store::col;
namespace tbl = store::tbl;

namespace NT = store::NodeType;

QString VolumeMarks::toggled(const QString &mark)
{
    // "●    " trims to "●" and toggles to cleared. A cleared mark, or any other text, toggles to
    // set.
    return mark.trimmed() == QStringLiteral("●") ? clearedMark() : setMark();
}

bool VolumeMarks::isFolder(int t)
{
    return t == NT::UserFolder || t == NT::MirrorFolder || t == NT::VolumeTableFolder || t == NT::DivisionFolder
           || t == NT::SubDivisionFolder || t == NT::ProjectFolder || t == NT::InspectionLotFolder;
}

int VolumeMarks::partyOf(const QString &caption)
{
    // This is a linear match against each party caption. "全部" matches none of them and falls
    // through to -1.
    for (int p = 0; p < TExportNodeData::kParties; ++p)
        if (TExportNodeData::partyCaption(p) == caption)
            return p;
    return -1;
}

bool VolumeMarks::store(db::Connection &connection, int id, int party, const QString &mark, QString *error)
{
    // error may be null, in which case the reason is simply dropped.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The range check must come first because markColumn(party) is formatted into the SQL text,
    // not bound as a parameter.
    if (party < 0 || party >= TExportNodeData::kParties)
        return fail(QStringLiteral("没有这个组卷单位"));
    if (!connection.isOpen())
        return fail(QStringLiteral("数据库没有打开"));
    if (connection.isReadOnly())
        return fail(QStringLiteral("文件只读,不能写入"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = :mark WHERE %3 = :id")
                            .arg(tbl::D_TreeStandard, TExportNodeData::markColumn(party), col::ID);
    if (!connection.exec(sql, {{QStringLiteral("mark"), mark}, {QStringLiteral("id"), id}}))
        return fail(connection.lastError());
    // A statement that succeeds but changes no row means no node has this ID.
    if (connection.changes() < 1)
        return fail(QStringLiteral("没有找到节点 %1").arg(id));
    return true;
}

QString VolumeMarks::read(db::Connection &connection, int id, int party)
{
    // An out-of-range party reads as cleared instead of building a statement with no valid column.
    if (party < 0 || party >= TExportNodeData::kParties)
        return clearedMark();
    db::Statement q = connection.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id")
                                             .arg(TExportNodeData::markColumn(party), tbl::D_TreeStandard, col::ID));
    if (!q.isValid() || !q.bindInt(QStringLiteral("id"), id) || !q.next())
        return clearedMark();
    const QString mark = q.text(0);
    // A stored non-blank value is returned as it is, untrimmed, while any blank value becomes
    // exactly six spaces.
    return isMarked(mark) ? mark : clearedMark();
}

} // namespace lumora
