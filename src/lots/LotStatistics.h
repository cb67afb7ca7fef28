#pragma once

#include <QList>
#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// One inspection lot as the statistics count it: its position and the text of its verdict cell,
// the table's name in the project and its document number.
struct StatLot {
    QString position;
    QString evaluation;
    QString name;
    QString number;
    // "不合格" when the verdict contains it, "合格" when it contains that, else the text itself.
    QString result() const;
    // The verdict of several lots: "不合格" when one fails, "合格" when all pass, else empty
    // (a lot not evaluated yet leaves the group open).
    static QString combined(const QList<StatLot> &lots);
};

// Each group carries the code of its level (分项 020101, 子分部 0201, 分部 02) when its lots'
// templates hang under a coded library folder; the first lot with a code gives it.
struct SubItemGroup {
    QString key; // summary template ID, "_", name
    QString name;
    int summaryId = 0;
    QString code;
    QList<StatLot> lots;
};

struct ChildDivisionGroup {
    QString key;
    QString name;
    int summaryId = 0;
    QString code;
    QList<SubItemGroup> subItems;
    QList<StatLot> allLots() const;
};

struct DivisionGroup {
    QString key;
    QString name;
    int summaryId = 0;
    QString code;
    QList<ChildDivisionGroup> children;
};

// The assignment of a lot's template: names and summary template IDs of its 分部, 子分部, 分项,
// and the six-digit 分项 code of its library folder (empty when it has none).
struct LotAssignment {
    QString division, childDivision, subItem;
    int divisionId = 944, childDivisionId = 944, subItemId = 943;
    QString code;
};

// The collected structure of one statistics run: groups in the order first met, lots in tree
// order, and the counters (groups with a non-empty name, lots).
class LotStatistics
{
public:
    // Reads one inspection-lot table: the first position cell (sheets in order, columns then rows
    // from 1) counts the lot; its verdict is the text of the last cell noted
    // "检验批质量验收记录施工单位检查评定结果" on that sheet, its number that of the first cell noted
    // 顺序码 or 分类编码. `name` is the table's name in the project. False when the table has no
    // position.
    bool addTable(const cell::TCell &cell, const LotAssignment &assignment, const QString &name = QString());

    QList<DivisionGroup> groups;
    int divisions = 0, childDivisions = 0, subItems = 0, lots = 0;

    // The question before a run: the counts of the requested levels and the lots.
    QString question(bool divisionsWanted, bool childDivisionsWanted, bool subItemsWanted) const;
    static bool isPositionKey(const QString &key);
};

} // namespace lumora::lots
