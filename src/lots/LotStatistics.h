#pragma once

#include <QList>
#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// One inspection lot as the statistics count it: its position and the text of its verdict cell.
struct StatLot {
    QString position;
    QString evaluation;
    // "不合格" when the verdict contains it, "合格" when it contains that, else the text itself.
    QString result() const;
};

struct SubItemGroup {
    QString key; // summary template ID, "_", name
    QString name;
    int summaryId = 0;
    QList<StatLot> lots;
};

struct ChildDivisionGroup {
    QString key;
    QString name;
    int summaryId = 0;
    QList<SubItemGroup> subItems;
};

struct DivisionGroup {
    QString key;
    QString name;
    int summaryId = 0;
    QList<ChildDivisionGroup> children;
};

// The assignment of a lot's template: names and summary template IDs of its 分部, 子分部, 分项.
struct LotAssignment {
    QString division, childDivision, subItem;
    int divisionId = 944, childDivisionId = 944, subItemId = 943;
};

// The collected structure of one statistics run: groups in the order first met, lots in tree
// order, and the counters (groups with a non-empty name, lots).
class LotStatistics
{
public:
    // Reads one inspection-lot table: the first position cell (sheets in order, columns then rows
    // from 1) counts the lot; its verdict is the text of the last cell noted
    // "检验批质量验收记录施工单位检查评定结果" on that sheet. False when the table has no position.
    bool addTable(const cell::TCell &cell, const LotAssignment &assignment);

    QList<DivisionGroup> groups;
    int divisions = 0, childDivisions = 0, subItems = 0, lots = 0;

    // The question before a run: the counts of the requested levels and the lots.
    QString question(bool divisionsWanted, bool childDivisionsWanted, bool subItemsWanted) const;
    static bool isPositionKey(const QString &key);
};

} // namespace lumora::lots
