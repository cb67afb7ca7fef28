#pragma once

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora {

// The participation marks of the volume window: one text column of D_TreeStandard per party,
// addressed by party (0 … 5 in the window's order: 施工, 监理, 建设, 档案馆, 设计, 管理) and mapped
// to its column by name. A set mark is "●    ", a cleared one six spaces.
class VolumeMarks
{
public:
    static QString setMark() { return QStringLiteral("●    "); }
    static QString clearedMark() { return QStringLiteral("      "); }

    // True when the trimmed mark is not empty.
    static bool isMarked(const QString &mark) { return !mark.trimmed().isEmpty(); }
    // The mark a toggle writes: cleared when the trimmed text is "●", else set.
    static QString toggled(const QString &mark);
    // Folders (types 4, 7, 8, 105, 106, 150, 155) are never marked by hand.
    static bool isFolder(int nodeType);
    // The party of a caption ("施工单位" … "管理单位"); -1 for "全部" and anything else.
    static int partyOf(const QString &caption);

    // Writes `mark` as party `party`'s mark of node `id` on `connection` (the project's or the
    // library's D_TreeStandard). False with the reason in `error` when the party is out of
    // range, the connection cannot write, the statement fails or no node has that ID.
    static bool store(db::Connection &connection, int id, int party, const QString &mark, QString *error);
    // Reads the mark of party `party` of node `id`; blank or missing marks read as six spaces.
    static QString read(db::Connection &connection, int id, int party);
};

} // namespace lumora
