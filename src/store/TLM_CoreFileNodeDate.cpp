/*
 * Writes one template-library document as a row of the tree table. The file is first checked, then
 * read whole through the base class's bounded reader. Its bytes go into a single insert together
 * with the node's ID, parent, type, sort number and name. Any failed step leaves lastError set and
 * writes no row.
 */
#include "store/TLM_CoreFileNodeDate.h"

#include "platform/MessageService.h"
#include "store/ProjectSchema.h"

#include <QFileInfo>

namespace lumora {

using namespace store;

bool TLM_CoreFileNodeDate::insertToTable()
{
    // Only the missing-file case is also shown to the user at once; the later read failures are
    // only recorded in lastError.
    if (!QFileInfo(FFileName).isFile()) {
        Msg::message(QStringLiteral("错误: ") + FFileName + QStringLiteral("文件不存在!"));
        setError(QStringLiteral("没有找到文件: ") + FFileName);
        return false;
    }
    QByteArray bytes;
    QString error;
    if (!readDocumentFile(FFileName, &bytes, &error)) {
        setError(error);
        return false;
    }
    SQLtxt = QStringLiteral("Insert Into %1 (%2,%3,%4,%5,%6,%7) Values (:ID,:UID,:NodeType,:SortNo,"
                            ":NodeName,:OLE)")
                 .arg(FTableName, col::ID, col::UID, col::NodeType, col::SortNo, col::NodeName,
                      col::OLE);
    return ExecSql({{"ID", FID},
                    {"UID", FUID},
                    {"NodeType", FNodeType},
                    {"SortNo", FSortNo},
                    {"NodeName", FNodeName},
                    {"OLE", bytes}});
}

} // namespace lumora
