#pragma once

#include "lots/LotStatistics.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumora {
class TNodeServer;
}

namespace lumora::lots {

// What the user sees of a run; every member may be empty (tests, headless use).
struct StatisticsUi {
    std::function<bool(const QString &question)> confirm; // "分部(子分部)统计", Yes/No
    std::function<void(const QString &text)> status;      // status panel 0
    std::function<void(int done, int total)> progress;    // per table read
    std::function<bool()> stopped;                        // true: the user asked to stop
};

// A summary table a run made, as the tree shows it.
struct CreatedTable {
    int id = 0, parentId = 0, pjid = 0, modelId = 0, nodeType = 0;
    QString name;
};

struct StatisticsOutcome {
    bool ran = false;             // the user answered Yes
    int tablesRead = 0;
    int skipped = 0;              // tables that did not decode or whose template row is missing
    QList<int> created;           // new summary tables, in the order made
    QList<CreatedTable> createdTables;
    QList<int> filled;            // summary tables written (created or refreshed)
    QStringList messages;         // templates without marks, refresh without a group, failures
};

// The statistics of inspection lots under one node of the open project: reads every lot table
// (type 156) of the subtree from the stored documents, groups them by the 分部, 子分部 and 分项
// of their templates, asks, then makes and fills the summary tables of the requested levels
// (109 分部, 108 子分部, 107 分项) through the node store, storing each as it is filled.
//
// The caller stores the open table first (the run reads stored documents). Nodes are held by ID.
class StatisticsRun
{
public:
    enum Level { Divisions = 1, ChildDivisions = 2, SubItems = 4, AllLevels = 7 };

    StatisticsRun(TNodeServer &nodes, StatisticsUi ui = {});

    // The run over node `rootId` with the requested levels.
    StatisticsOutcome run(int rootId, int levels);
    // "刷新统计" of summary table `tableId` (type 107, 108 or 109): the statistics over the first
    // ancestor that is not a summary table, written only into this table from the group whose
    // name it carries («表头» text, else its node name before the suffix).
    StatisticsOutcome refresh(int tableId);

    // Node names of new summary tables: the group name and the suffix of their kind.
    static QString suffixOf(int nodeType);
    static const QString kNoGroup; // "没有找到属于本统计表的检验批,表格未修改."
    // Said when the user stopped the run while the lots were read: nothing was changed.
    static const QString kStopped;

private:
    bool collect(int rootId, LotStatistics *stats, StatisticsOutcome *outcome);
    bool fillTable(int tableId, int nodeType, const QString &name,
                   const std::function<bool(cell::TCell &, QString *)> &fill, StatisticsOutcome *outcome);

    TNodeServer &mNodes;
    StatisticsUi mUi;
};

} // namespace lumora::lots
