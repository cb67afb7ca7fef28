#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumora::db {
class Connection;
}

namespace lumora::lots {

// The library side of the statistics: which 分部, 子分部 and 分项 an inspection-lot template
// (type 31) belongs to and which summary templates count it, the inspection request form, and
// the numbering entries the sub-divisional folders are made from. Every value is a bound
// parameter; every write is one transaction and reports why it failed.
class TemplateAssignment
{
public:
    enum Level { Division, ChildDivision, SubItem };

    // The name in a caption between start marker `start` (from just after its first
    // occurrence, skipping its length in characters; from the beginning when empty or absent)
    // and end marker `end` (cut before its first occurrence when it occurs).
    static QString extractName(const QString &caption, const QString &start, const QString &end);
    // A 分项 name from a template caption: up to and including the first space dropped, then
    // four times up to and including the first "_", then cut before the first of the usual
    // endings ("分项工程检验批质量验收记录", "工程检验批", … "分项").
    static QString subItemNameFromCaption(const QString &caption);

    // Writes the name and the summary template ID of `level` into the rows `ids` (both, or only
    // one when the other is kept). False with the reason in `error`; nothing written then.
    static bool assign(db::Connection &library, const QList<int> &ids, Level level, const QString &name,
                       int summaryId, bool keepName, bool keepId, QString *error);
    // Writes F_SUBENTRYNAME of each row.
    static bool setSubItemNames(db::Connection &library, const QList<std::pair<int, QString>> &names,
                                QString *error);

    // The inspection request form: SystemTable row 0 (NodeID, NodeName); nullopt without one.
    static std::optional<std::pair<int, QString>> requestForm(db::Connection &library);
    // Makes template `nodeId` the request form ("工程报验单" for a new row).
    static bool setRequestForm(db::Connection &library, int nodeId, QString *error);

    struct NumberingEntry {
        int id = 0, uid = 0, vid = 0, nodeType = 0;
        QString name;
    };
    // The numbering entries below `parent` (T_BianHao), highest ID first.
    static QList<NumberingEntry> numberingEntries(db::Connection &library, int parent);
    // The parent entry of entry `id` (-400 without a row).
    static int numberingParent(db::Connection &library, int id);
    // The numbering entry a sub-divisional folder was made from (D_FenBuNode), -400 without one.
    static int folderEntry(db::Connection &project, int folderId);
};

} // namespace lumora::lots
