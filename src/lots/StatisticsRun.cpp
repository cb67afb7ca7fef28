/*
 * Drives statistics over the project tree. collect reads every lot table under a root node in
 * display order and feeds it to LotStatistics with its template's grouping and code. run then asks
 * the optional confirm callback, creates summary tables for the requested levels and fills each
 * one. refresh instead recomputes a single existing summary table in place. fillTable loads a
 * table, fills it in memory and saves it, so a table is stored only after its fill succeeds. Each
 * StatisticsUi callback is optional and is skipped when unset.
 */
#include "lots/StatisticsRun.h"

#include "lots/DefinitionLookup.h"
#include "lots/LotNumbering.h"
#include "lots/SummaryFill.h"

#include "cell/TCell.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"

#include <QHash>

namespace lumora::lots {

const QString StatisticsRun::kNoGroup = QStringLiteral("没有找到属于本统计表的检验批,表格未修改.");
const QString StatisticsRun::kStopped = QStringLiteral("统计已停止,没有修改任何表格。");

namespace {

// Project-tree node types: lot tables, then the sub-item list and the two summary kinds.
constexpr int kLotTable = 156;
constexpr int kSubItemList = 107, kChildSummary = 108, kDivisionSummary = 109;

bool isSummary(int type)
{
    return type == kSubItemList || type == kChildSummary || type == kDivisionSummary;
}

// index maps node ID to its position in rows, so a parent or root can be found without searching
// the list.
bool readTree(TNodeServer &nodes, QList<store::TreeRow> *rows, QHash<int, int> *index)
{
    if (!store::TreeReader::readProjectTree(nodes.PJFileConn, rows))
        return false;
    for (int i = 0; i < rows->size(); ++i)
        index->insert(rows->at(i).ID, i);
    return true;
}

TNodeTarget targetOf(const store::TreeRow &r)
{
    // Carries the node's parent ID (UID) as the last member.
    return TNodeTarget{r.ID, r.NodeType, r.PJID, r.ModelID, r.UID};
}

} // namespace

StatisticsRun::StatisticsRun(TNodeServer &nodes, StatisticsUi ui) : mNodes(nodes), mUi(std::move(ui)) {}

QString StatisticsRun::suffixOf(int nodeType)
{
    // Any type other than the two summary kinds gets the sub-item suffix; refresh uses this to
    // strip the suffix from a table's node name.
    switch (nodeType) {
    case kDivisionSummary: return QStringLiteral("分部工程质量验收记录");
    case kChildSummary: return QStringLiteral("子分部工程质量验收记录");
    default: return QStringLiteral("分项工程质量验收记录");
    }
}

bool StatisticsRun::collect(int rootId, LotStatistics *stats, StatisticsOutcome *outcome)
{
    QList<store::TreeRow> rows;
    QHash<int, int> index;
    // A root that is not in the tree is reported the same way as an unreadable tree.
    if (!readTree(mNodes, &rows, &index) || !index.contains(rootId)) {
        outcome->messages << QStringLiteral("不能读取工程目录树。");
        return false;
    }
    // displayOrder gives the root's descendants; the root is put first so that a lot table chosen
    // as root counts too.
    QList<int> order = store::TreeReader::displayOrder(rows, rootId);
    order.prepend(index.value(rootId));
    QList<int> lots;
    for (int i : order)
        if (rows.at(i).NodeType == kLotTable)
            lots << i;
    // The 分项 code of each template, looked up once a run.
    QHash<int, QString> codes;
    // Progress counts every lot table before it is loaded, including those that later fail.
    int done = 0;
    for (int i : lots) {
        const store::TreeRow &row = rows.at(i);
        ++done;
        if (mUi.progress)
            mUi.progress(done, int(lots.size()));
        // Reading is the long part; a stop here leaves every table as it was.
        if (mUi.stopped && mUi.stopped()) {
            outcome->messages << kStopped;
            return false;
        }
        QByteArray stored, document;
        // A load failure or empty document counts as neither read nor skipped; only a document
        // that loads but does not parse, or a template without grouping links, counts as skipped.
        if (!mNodes.LoadNodeDocument(row.ID, row.NodeType, &stored) || stored.isEmpty())
            continue; // an empty document does not count
        ++outcome->tablesRead;
        TFenBuLinks links;
        cell::TCell cell;
        if (!TStreamZip::storedDocument(stored, &document) || cell.ReadFromBuffer(document) <= 0
            || !mNodes.GetModelFenBUTid(row.ModelID, &links)) {
            ++outcome->skipped;
            continue;
        }
        // Cached per template ID, empty codes included, so each template's library walk runs once
        // per run.
        auto code = codes.constFind(row.ModelID);
        if (code == codes.constEnd())
            code = codes.insert(row.ModelID, LotNumbering::subItemCode(mNodes.TemplateFileConn, row.ModelID));
        // A table without a position cell is counted as read but adds nothing to the groups.
        stats->addTable(cell,
                        LotAssignment{links.SubSectionName.trimmed(), links.ChildSubSectionName.trimmed(),
                                      links.SubEntryName.trimmed(), links.SubSectionId, links.ChildSubSectionId,
                                      links.SubEntryId, *code},
                        row.NodeName);
    }
    return true;
}

bool StatisticsRun::fillTable(int tableId, int nodeType, const QString &name,
                              const std::function<bool(cell::TCell &, QString *)> &fill, StatisticsOutcome *outcome)
{
    QByteArray stored, document;
    cell::TCell cell;
    // A read failure, fill error or save failure each add a message and leave the stored table
    // unchanged; fill puts its own error text into error.
    if (!mNodes.LoadNodeDocument(tableId, nodeType, &stored) || !TStreamZip::storedDocument(stored, &document)
        || cell.ReadFromBuffer(document) <= 0) {
        outcome->messages << QStringLiteral("统计表“%1”不能读取。").arg(name);
        return false;
    }
    QString error;
    if (!fill(cell, &error)) {
        outcome->messages << error;
        return false;
    }
    // Saved compressed; the table's ID goes into filled only after the save succeeds.
    if (!mNodes.SaveNodeDocument(tableId, nodeType, TStreamZip::CompressStream(cell.SaveToBuffer()), false)) {
        outcome->messages << QStringLiteral("统计表“%1”不能保存。").arg(name);
        return false;
    }
    outcome->filled << tableId;
    return true;
}

StatisticsOutcome StatisticsRun::run(int rootId, int levels)
{
    StatisticsOutcome outcome;
    LotStatistics stats;
    if (!collect(rootId, &stats, &outcome))
        return outcome;
    // levels is a bit set, so any combination of the three levels can be requested.
    const bool wantDiv = levels & Divisions, wantChild = levels & ChildDivisions, wantSub = levels & SubItems;
    // Without a confirm callback the run goes on; a refusal ends it with ran false and nothing
    // created.
    if (mUi.confirm && !mUi.confirm(stats.question(wantDiv, wantChild, wantSub))) {
        if (mUi.status)
            mUi.status(QStringLiteral("已经完成统计."));
        return outcome;
    }
    outcome.ran = true;
    if (mUi.status)
        mUi.status(QStringLiteral("开始统计,请稍候......"));
    QList<store::TreeRow> rows;
    QHash<int, int> index;
    // The tree is read again after the prompt; if that read fails, the outcome has ran true but
    // nothing created.
    if (!readTree(mNodes, &rows, &index) || !index.contains(rootId))
        return outcome;
    const TNodeTarget root = targetOf(rows.at(index.value(rootId)));
    // Sub-item lists are added through one node call and the two summary kinds through the other.
    // Each created node is recorded in created and createdTables along with the place it went
    // under. The returned target has that place as its parent, so later children go beneath it.
    const auto make = [&](const TNodeTarget &place, const QString &name, int type, int modelId) -> std::optional<TNodeTarget> {
        const auto made = type == kSubItemList ? mNodes.addUserFenxiangFileNode(place, name, type, modelId)
                                               : mNodes.addUserFenBUFileNode(place, name, type, modelId);
        if (!made)
            return std::nullopt;
        outcome.created << made->id;
        outcome.createdTables << CreatedTable{made->id, place.id, made->PJid, made->ModelID, made->NodeType, made->NodeName};
        return TNodeTarget{made->id, made->NodeType, made->PJid, made->ModelID, place.id};
    };
    for (const DivisionGroup &g : std::as_const(stats.groups)) {
        // Summaries nest: a division summary, once made, becomes the place for its child
        // summaries, which in turn hold the sub-item lists. A level that is not wanted, has no
        // name or cannot be created leaves its children under the level above; wanting only
        // sub-items puts every list directly under the root.
        TNodeTarget place = root;
        if (wantDiv && !g.name.isEmpty()) {
            if (const auto t = make(root, g.name + suffixOf(kDivisionSummary), kDivisionSummary, g.summaryId)) {
                fillTable(t->id, kDivisionSummary, g.name, [&](cell::TCell &c, QString *e) {
                    return SummaryFill::fillSummary(c, SummaryFill::rowsOf(g), SummaryFill::headingOf(g),
                                                    SummaryFill::DivisionSummary, e);
                }, &outcome);
                place = *t;
            }
        }
        for (const ChildDivisionGroup &h : g.children) {
            TNodeTarget childPlace = place;
            if (wantChild && !h.name.isEmpty()) {
                if (const auto t = make(place, h.name + suffixOf(kChildSummary), kChildSummary, h.summaryId)) {
                    fillTable(t->id, kChildSummary, h.name, [&](cell::TCell &c, QString *e) {
                        return SummaryFill::fillSummary(c, SummaryFill::rowsOf(h), SummaryFill::headingOf(h, g),
                                                        SummaryFill::ChildDivisionSummary, e);
                    }, &outcome);
                    childPlace = *t;
                }
            }
            // Without sub-item lists wanted, the sub-item groups are not visited at all.
            if (!wantSub)
                continue;
            for (const SubItemGroup &i : h.subItems) {
                // Unnamed sub-item groups get no list, though their lots were counted and appear
                // in the summaries above.
                if (i.name.isEmpty())
                    continue;
                if (const auto t = make(childPlace, i.name + suffixOf(kSubItemList), kSubItemList, i.summaryId))
                    fillTable(t->id, kSubItemList, i.name, [&](cell::TCell &c, QString *e) {
                        return SummaryFill::fillSubItemList(c, i.lots, SummaryFill::headingOf(i, h, g), e);
                    }, &outcome);
            }
        }
    }
    if (mUi.status)
        mUi.status(QStringLiteral("已经完成统计."));
    return outcome;
}

StatisticsOutcome StatisticsRun::refresh(int tableId)
{
    StatisticsOutcome outcome;
    QList<store::TreeRow> rows;
    QHash<int, int> index;
    if (!readTree(mNodes, &rows, &index) || !index.contains(tableId))
        return outcome;
    const store::TreeRow table = rows.at(index.value(tableId));
    // Only the three summary kinds can be refreshed; anything else returns an empty outcome with
    // ran false.
    if (!isSummary(table.NodeType))
        return outcome;
    // Up past the summary tables (a 107 stands under a 108 under a 109).
    int root = table.UID;
    while (index.contains(root) && isSummary(rows.at(index.value(root)).NodeType))
        root = rows.at(index.value(root)).UID;
    // A chain that leaves the tree means there is no root to count from.
    if (!index.contains(root))
        return outcome;
    // The group name the table carries: its «表头» text, else its node name before the suffix.
    QString name;
    {
        QByteArray stored, document;
        cell::TCell cell;
        // Only sheet 0 is searched, columns then rows; the break leaves the row loop and the name
        // check ends the column loop, so the first non-empty 表头 cell wins.
        if (mNodes.LoadNodeDocument(tableId, table.NodeType, &stored) && TStreamZip::storedDocument(stored, &document)
            && cell.ReadFromBuffer(document) > 0)
            for (int col = 1; col < cell.GetCols(0) && name.isEmpty(); ++col)
                for (int row = 1; row < cell.GetRows(0); ++row)
                    if (DefinitionLookup::noteKey(cell.GetCellNote(col, row, 0)) == QStringLiteral("表头")
                        && !cell.GetCellString(col, row, 0).trimmed().isEmpty()) {
                        name = cell.GetCellString(col, row, 0).trimmed();
                        break;
                    }
    }
    if (name.isEmpty()) {
        name = table.NodeName.trimmed();
        // Example: node name "主体结构子分部工程质量验收记录" of a child summary gives "主体结构"; a name without the
        // suffix is kept whole.
        const qsizetype at = name.indexOf(suffixOf(table.NodeType));
        if (at >= 0)
            name.truncate(at);
    }
    LotStatistics stats;
    // Collects from the first non-summary node above the table, so the groups are those a run from
    // there would build.
    if (!collect(root, &stats, &outcome))
        return outcome;
    // Only the table's own level is counted in the question.
    const int levels = table.NodeType == kDivisionSummary ? Divisions : table.NodeType == kChildSummary ? ChildDivisions : SubItems;
    if (mUi.confirm && !mUi.confirm(stats.question(levels & Divisions, levels & ChildDivisions, levels & SubItems)))
        return outcome;
    outcome.ran = true;
    bool found = false;
    for (const DivisionGroup &g : std::as_const(stats.groups)) {
        // A group matches on both summary template ID and name, the same pair that groupOf keys
        // on; only the first match is filled.
        if (table.NodeType == kDivisionSummary && g.summaryId == table.ModelID && g.name == name) {
            found = true;
            fillTable(tableId, table.NodeType, table.NodeName, [&](cell::TCell &c, QString *e) {
                return SummaryFill::fillSummary(c, SummaryFill::rowsOf(g), SummaryFill::headingOf(g),
                                                SummaryFill::DivisionSummary, e);
            }, &outcome);
        }
        for (const ChildDivisionGroup &h : g.children) {
            // found ends the search at the first match, whatever its level.
            if (found)
                break;
            if (table.NodeType == kChildSummary && h.summaryId == table.ModelID && h.name == name) {
                found = true;
                fillTable(tableId, table.NodeType, table.NodeName, [&](cell::TCell &c, QString *e) {
                    return SummaryFill::fillSummary(c, SummaryFill::rowsOf(h), SummaryFill::headingOf(h, g),
                                                    SummaryFill::ChildDivisionSummary, e);
                }, &outcome);
            }
            for (const SubItemGroup &i : h.subItems)
                if (!found && table.NodeType == kSubItemList && i.summaryId == table.ModelID && i.name == name) {
                    found = true;
                    fillTable(tableId, table.NodeType, table.NodeName, [&](cell::TCell &c, QString *e) {
                        return SummaryFill::fillSubItemList(c, i.lots, SummaryFill::headingOf(i, h, g), e);
                    }, &outcome);
                }
        }
        if (found)
            break;
    }
    // With no matching group the table is left as it was and kNoGroup is reported.
    if (!found)
        outcome.messages << kNoGroup;
    if (mUi.status)
        mUi.status(QStringLiteral("已经完成统计."));
    return outcome;
}

} // namespace lumora::lots
