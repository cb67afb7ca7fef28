/*
 * Collects inspection-lot tables into a three-level tree of groups and counts them for the
 * statistics prompt. addTable finds a table's first position cell, reads the verdict and number
 * from the same sheet, and files the lot under division, child-division and sub-item groups.
 * groupOf finds or creates each of these groups and raises the level counters. StatLot turns
 * verdict text into a pass or fail result and combines results over a group.
 */
#include "lots/LotStatistics.h"

#include "lots/DefinitionLookup.h"

#include "cell/TCell.h"

namespace lumora::lots {

namespace {

// Groups are keyed by summary ID plus name, so the same name under different summary templates
// forms separate groups. An existing group without a code takes the first non-empty code offered.
// Only a new group with a non-empty name raises the counter, so unnamed groups still hold lots but
// are not counted. The returned reference stays valid until the next append to the same list.
template<typename List>
auto &groupOf(List &list, const QString &name, int id, const QString &code, int *counter)
{
    const QString key = QString::number(id) + u'_' + name;
    for (auto &g : list)
        if (g.key == key) {
            if (g.code.isEmpty())
                g.code = code;
            return g;
        }
    list.append(typename List::value_type{});
    auto &g = list.last();
    g.key = key;
    g.name = name;
    g.summaryId = id;
    g.code = code;
    if (!name.isEmpty())
        ++*counter;
    return g;
}

} // namespace

QString StatLot::result() const
{
    // 不合格 is tested first because it contains 合格; otherwise a failing verdict would read as a
    // pass.
    if (evaluation.contains(QStringLiteral("不合格")))
        return QStringLiteral("不合格");
    if (evaluation.contains(QStringLiteral("合格")))
        return QStringLiteral("合格");
    return evaluation;
}

QString StatLot::combined(const QList<StatLot> &lots)
{
    // An empty list is open (empty result), not a pass. One failing lot decides at once; a lot
    // neither passing nor failing keeps the group open. Example: results 合格, "", 合格 give empty.
    bool open = lots.isEmpty();
    for (const StatLot &lot : lots) {
        const QString r = lot.result();
        if (r == QStringLiteral("不合格"))
            return r;
        open = open || r != QStringLiteral("合格");
    }
    return open ? QString() : QStringLiteral("合格");
}

QList<StatLot> ChildDivisionGroup::allLots() const
{
    QList<StatLot> out;
    for (const SubItemGroup &i : subItems)
        out += i.lots;
    return out;
}

bool LotStatistics::isPositionKey(const QString &key)
{
    // Exact whole-key matches only, compared against the upper-cased note key.
    static const QStringList keys{QStringLiteral("验收部位"), QStringLiteral("检验批部位"), QStringLiteral("部位"),
                                  QStringLiteral("检验部位"), QStringLiteral("分部及部位")};
    return keys.contains(key);
}

bool LotStatistics::addTable(const cell::TCell &cell, const LotAssignment &a, const QString &name)
{
    static const QString kNumberKeys[] = {QStringLiteral("顺序码"), QStringLiteral("分类编码")};
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        const int cols = cell.GetCols(s), rows = cell.GetRows(s);
        for (int col = 1; col < cols; ++col)
            for (int row = 1; row < rows; ++row) {
                const QString note = cell.GetCellNote(col, row, s);
                // Sheets in order, columns then rows, top-left cells of merges only; the first
                // position cell found ends the table.
                if (note.isEmpty() || !isPositionKey(DefinitionLookup::noteKey(note).toUpper())
                    || !DefinitionLookup::isTopLeft(cell, s, col, row))
                    continue;
                QString evaluation, number;
                bool numbered = false;
                // A second scan of the same sheet: each verdict cell overwrites the previous one,
                // so the last wins, while the number is taken once from the first number cell in
                // column-then-row order.
                for (int c = 1; c < cols; ++c)
                    for (int r = 1; r < rows; ++r) {
                        const QString note = cell.GetCellNote(c, r, s);
                        if (note.isEmpty() || !DefinitionLookup::isTopLeft(cell, s, c, r))
                            continue;
                        const QString key = DefinitionLookup::noteKey(note);
                        if (key == QStringLiteral("检验批质量验收记录施工单位检查评定结果"))
                            evaluation = cell.GetCellString(c, r, s).trimmed();
                        else if (!numbered && (key == kNumberKeys[0] || key == kNumberKeys[1])) {
                            number = cell.GetCellString(c, r, s).trimmed();
                            numbered = true;
                        }
                    }
                ++lots;
                // The child and division codes are prefixes of the six-digit sub-item code:
                // "020101" gives "0201" and "02"; an empty code gives empty codes at every level.
                const QString childCode = a.code.left(4), divisionCode = a.code.left(2);
                DivisionGroup &g = groupOf(groups, a.division, a.divisionId, divisionCode, &divisions);
                ChildDivisionGroup &h =
                    groupOf(g.children, a.childDivision, a.childDivisionId, childCode, &childDivisions);
                SubItemGroup &i = groupOf(h.subItems, a.subItem, a.subItemId, a.code, &subItems);
                i.lots.append(StatLot{cell.GetCellString(col, row, s).trimmed(), evaluation, name.trimmed(), number});
                // One lot per table, even when the table has more position cells.
                return true;
            }
    }
    return false;
}

QString LotStatistics::question(bool divisionsWanted, bool childDivisionsWanted, bool subItemsWanted) const
{
    QString text = QStringLiteral("所选节点下共有:");
    if (divisionsWanted)
        text += QString::number(divisions) + QStringLiteral("个分部,");
    if (childDivisionsWanted)
        text += QString::number(childDivisions) + QStringLiteral("个子分部,");
    if (subItemsWanted)
        text += QString::number(subItems) + QStringLiteral("个分项,");
    // The lot count is always included; the requested level counts come before it, and \r breaks
    // split off the yes and no choices.
    text += QString::number(lots) + QStringLiteral("个部位,");
    text += QStringLiteral("\r\r<是>开始统计 \r\r<否>不统计退出");
    return text;
}

} // namespace lumora::lots
