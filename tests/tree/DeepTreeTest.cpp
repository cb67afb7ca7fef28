// Trees far deeper than anyone makes them, as a damaged or crafted project holds them: a chain
// of folders a hundred thousand levels deep. The window shows it no deeper than its limit, says
// so once, and every walk of the tree — the window's own, the reads behind the command-line
// forms, copying, moving and deleting — gets through it without going as deep on the stack.
#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "lots/LotEvaluateCommand.h"
#include "lots/StatisticsRun.h"
#include "store/ProjectCheck.h"
#include "store/ProjectListing.h"
#include "store/TreeReader.h"
#include "store/TreeRules.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TTreeNode.h"
#include "tree/ProjectPdfExport.h"
#include "tree/ui/TreeWalk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <functional>

namespace lumora::test {

namespace {

constexpr int kDeep = 100000;
constexpr int kLimit = store::TreeRules::kMaxShownDepth;
constexpr int kChainTop = -20001; // each next level one lower
const QString kTooDeep = QStringLiteral("目录层次过深");

// Chain node i (1 … length); it lies at level i + 2, below 工程一 › 开工资料.
int chainId(int i)
{
    return kChainTop - (i - 1);
}

QString chainName(int i)
{
    return QStringLiteral("层%1").arg(i);
}

// The deepest level of the tree control (a top-level node is level 1), by a loop.
int shownDepth(QTreeWidget *tree)
{
    int deepest = 0;
    QList<QPair<QTreeWidgetItem *, int>> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending.append({tree->topLevelItem(i), 1});
    while (!pending.isEmpty()) {
        const auto [item, level] = pending.takeLast();
        deepest = qMax(deepest, level);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append({item->child(i), level + 1});
    }
    return deepest;
}

int nodeCount(QTreeWidget *tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

class DeepTree : public TreeFormFixture
{
protected:
    // A chain of `length` folders below 开工资料, the last one a table with a stored document,
    // written by one statement with bound values.
    void addChain(int length)
    {
        ASSERT_TRUE(server->PJFileConn.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :length) "
                "INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, ModelID, "
                "ModelSign, ishide) SELECT :top - (i - 1), CASE WHEN i = 1 THEN :parent ELSE "
                ":top - (i - 2) END, CASE WHEN i = :length THEN 5 ELSE 4 END, CASE WHEN i = 1 THEN 9 "
                "ELSE 1 END, :prefix || i, "
                "-1001, 0, 'JZ-TEST', 0 FROM n"),
            {{"length", length}, {"top", kChainTop}, {"parent", -1002}, {"prefix", QStringLiteral("层")}}))
            << server->PJFileConn.lastError().toStdString();
        addDocument(chainId(length), storedTable(QStringLiteral("最深的表")));
    }

    // How many chain nodes (by name) hang below the node holding the name of the level above,
    // and whether the chain's top hangs below `top`: the chain is whole when it is length - 1.
    qint64 linksKept(int topParent)
    {
        const qint64 links = server->PJFileConn.queryInt(QStringLiteral(
            "select count(*) from D_TreeStandard c join D_TreeStandard p on c.UID = p.ID "
            "where c.NodeName like '层%' and p.NodeName = '层' || (cast(substr(c.NodeName, 2) as "
            "integer) - 1)"));
        const qint64 top = server->PJFileConn.queryInt(
            QStringLiteral("select count(*) from D_TreeStandard where NodeName = :name and UID = :parent"),
            {{"name", chainName(1)}, {"parent", topParent}});
        return top == 1 ? links : -1;
    }
};

} // namespace

TEST_F(DeepTree, AHundredThousandLevelsOpenFlattenedBelowTheDeepestShownLevel)
{
    addChain(kDeep);
    rec.clear();
    reload();

    // Said once, with the depth found.
    ASSERT_EQ(rec.messages().size(), 1) << rec.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.last().text.startsWith(kTooDeep)) << rec.last().text.toStdString();
    EXPECT_TRUE(rec.last().text.contains(QString::number(kDeep + 2))) << rec.last().text.toStdString();

    // Every node is there; none deeper than one level below the limit.
    EXPECT_EQ(nodeCount(form->TV3), 4 + kDeep);
    EXPECT_EQ(shownDepth(form->TV3), kLimit + 1);
    // Levels 1 … limit in place; every deeper node directly below the node of the last level,
    // in the chain's order, marked.
    QTreeWidgetItem *lastShown = findById(form->TV3, chainId(kLimit - 2));
    ASSERT_NE(lastShown, nullptr);
    EXPECT_TRUE(lastShown->toolTip(0).isEmpty());
    const int flattened = kDeep - (kLimit - 2);
    ASSERT_EQ(lastShown->childCount(), flattened);
    for (const int k : {0, 1, flattened / 2, flattened - 1}) {
        QTreeWidgetItem *item = lastShown->child(k);
        EXPECT_EQ(TTreeNode::dataOf(item)->id, chainId(kLimit - 1 + k)) << k;
        EXPECT_EQ(item->text(0), chainName(kLimit - 1 + k)) << k;
        EXPECT_EQ(item->toolTip(0), kTooDeep) << k;
        // Its check box is shown, unticked.
        EXPECT_EQ(item->data(0, Qt::CheckStateRole), QVariant(int(Qt::Unchecked))) << k;
        EXPECT_EQ(item->childCount(), 0) << k;
    }
    // The deepest table opens.
    focusNode(form->TV3, chainId(kDeep));
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("最深的表"));
    // LUMORA_SHOTS=DIR keeps a picture of the window at the deepest node.
    if (qEnvironmentVariableIsSet("LUMORA_SHOTS")) {
        form->resize(420, 700);
        QCoreApplication::processEvents();
        form->TV3->scrollTo(form->TV3->currentIndex());
        QCoreApplication::processEvents();
        form->grab().save(qEnvironmentVariable("LUMORA_SHOTS") + QStringLiteral("/deep-tree.png"));
    }
}

// Each walk of the tree, in the window and behind the command-line forms, on the chain: it
// finishes and gives the right answer. Run in this order on one loaded window (ticks before
// the edits that change the tree).
TEST_F(DeepTree, EveryTreeWalkGetsThroughTheChain)
{
    addChain(kDeep);
    reload();
    rec.clear();
    form->TV3CankDragDrop = true;
    QTreeWidget *tree = form->TV3;
    const int total = 4 + kDeep;
    QTreeWidgetItem *top = findById(tree, chainId(1));
    QTreeWidgetItem *lastShown = findById(tree, chainId(kLimit - 2));
    QTreeWidgetItem *deepest = findById(tree, chainId(kDeep));
    QTreeWidgetItem *folder = findById(tree, -1002);
    ASSERT_TRUE(top && lastShown && deepest && folder);
    const QString file = dirs->ProjectFileName;
    const QString pdf = tmp.file(QStringLiteral("deep.pdf"));
    const auto fail = [](const QString &what) { return what; };

    struct Walk {
        const char *name;
        std::function<QString()> run; // empty when it held
    };
    const QList<Walk> walks{
        {"last node in tree order",
         [&] { return TreeWalk::last(tree) == deepest ? QString() : fail(QStringLiteral("another node")); }},
        {"node counts",
         [&] {
             const TreeWalk::NodeCounts c = TreeWalk::count(top);
             return c.userFolders == kDeep - 1 && c.userTables == 1 && c.total() == kDeep
                        ? QString()
                        : TreeWalk::countText(c);
         }},
        {"search forwards and backwards",
         [&] {
             QTreeWidgetItem *found = nullptr;
             tree->clearSelection();
             top->setSelected(true);
             const bool hit = form->SelectTvNodeByName(tree, chainName(kDeep), true, &found);
             QTreeWidgetItem *back = nullptr;
             const bool hitBack = form->SelectTvNodeByName(tree, QStringLiteral("开工资料"), false, &back);
             return hit && found == deepest && hitBack && back == folder ? QString()
                                                                      : fail(QStringLiteral("not found"));
         }},
        {"filter",
         [&] {
             TreeWalk::filter(tree, chainName(kDeep));
             const bool shown = !deepest->isHidden() && !lastShown->isHidden() && !top->isHidden()
                                && lastShown->child(0)->isHidden();
             TreeWalk::filter(tree, QString());
             return shown && !lastShown->child(0)->isHidden() ? QString() : fail(QStringLiteral("wrong nodes shown"));
         }},
        {"only the project's nodes",
         [&] {
             TreeWalk::showOnlyProjectNodes(tree, true);
             const bool shown = !deepest->isHidden();
             TreeWalk::showOnlyProjectNodes(tree, false);
             return shown ? QString() : fail(QStringLiteral("hidden"));
         }},
        {"expand and collapse all",
         [&] {
             TreeWalk::setAllExpanded(tree, true);
             const bool open = lastShown->isExpanded() && top->isExpanded();
             TreeWalk::setAllExpanded(tree, false);
             return open && !lastShown->isExpanded() ? QString() : fail(QStringLiteral("not expanded"));
         }},
        {"ticking the chain's top ticks all below it",
         [&] {
             top->setCheckState(0, Qt::Checked);
             const QList<BatchPrinter::Item> ticked = form->tickedTables();
             const bool ok = deepest->checkState(0) == Qt::Checked && lastShown->checkState(0) == Qt::Checked
                             && folder->checkState(0) == Qt::PartiallyChecked && ticked.size() == 1
                             && ticked.first().id == chainId(kDeep);
             return ok ? QString() : fail(QStringLiteral("%1 ticked tables").arg(ticked.size()));
         }},
        {"unticking the deepest shows in every ancestor",
         [&] {
             deepest->setCheckState(0, Qt::Unchecked);
             const bool ok = lastShown->checkState(0) == Qt::PartiallyChecked
                             && top->checkState(0) == Qt::PartiallyChecked
                             && lastShown->child(0)->checkState(0) == Qt::Checked
                             && form->tickedTables().isEmpty();
             top->setCheckState(0, Qt::Unchecked);
             return ok && lastShown->child(0)->checkState(0) == Qt::Unchecked ? QString()
                                                                              : fail(QStringLiteral("states"));
         }},
        {"unticking a flattened node unticks what lies below it",
         [&] {
             top->setCheckState(0, Qt::Checked);
             QTreeWidgetItem *middle = lastShown->child(10);
             middle->setCheckState(0, Qt::Unchecked);
             const bool ok = lastShown->child(9)->checkState(0) == Qt::Checked
                             && deepest->checkState(0) == Qt::Unchecked
                             && lastShown->checkState(0) == Qt::PartiallyChecked;
             top->setCheckState(0, Qt::Unchecked);
             return ok ? QString() : fail(QStringLiteral("states"));
         }},
        {"project tree read in display order",
         [&] {
             QList<store::TreeRow> rows;
             QString error;
             if (!store::TreeReader::readProjectTree(server->PJFileConn, &rows, &error))
                 return error;
             const QList<int> order = store::TreeReader::displayOrder(rows);
             return order.size() == total && rows.at(order.last()).ID == chainId(kDeep)
                        ? QString()
                        : fail(QStringLiteral("%1 rows in order").arg(order.size()));
         }},
        {"listing",
         [&] {
             QString text;
             QString error;
             QTextStream out(&text);
             if (!listProjectTree(file, out, &error))
                 return error;
             return text.count(QLatin1Char('\n')) == total ? QString()
                                                           : fail(QStringLiteral("%1 lines").arg(text.count(QLatin1Char('\n'))));
         }},
        {"check",
         [&] {
             QString text;
             QTextStream out(&text);
             const bool sound = checkProjectFile(file, out);
             out.flush();
             return !sound && text.contains(QStringLiteral("目录层次过深: %1 层").arg(kDeep + 2)) ? QString() : text;
         }},
        {"PDF of the project",
         [&] {
             QStringList warnings;
             QString error;
             const bool ok = exportProjectToPdf(file, pdf, kAllNodes, &warnings, &error);
             return ok && warnings.isEmpty() ? QString() : error + warnings.join(QLatin1Char('|'));
         }},
        {"PDF of the chain's top",
         [&] {
             QStringList warnings;
             QString error;
             const bool ok = exportProjectToPdf(file, pdf, chainId(1), &warnings, &error);
             return ok && warnings.isEmpty() ? QString() : error + warnings.join(QLatin1Char('|'));
         }},
        {"evaluation",
         [&] {
             QString text;
             QString errors;
             QTextStream out(&text);
             QTextStream err(&errors);
             const int code = lots::evaluateFile(file, lots::kEvaluateAllNodes, true, out, err);
             return code == 0 ? QString() : errors;
         }},
        {"statistics",
         [&] {
             lots::StatisticsUi ui;
             ui.confirm = [](const QString &) { return true; };
             const lots::StatisticsOutcome outcome =
                 lots::StatisticsRun(*server, ui).run(chainId(1), lots::StatisticsRun::AllLevels);
             return outcome.skipped == 0 ? QString() : outcome.messages.join(QLatin1Char('|'));
         }},
        {"moving the chain keeps every level below the one above",
         [&] {
             selectNodes(tree, {chainId(1)});
             form->TV3DragDrop(findById(tree, -1001));
             const qint64 kept = linksKept(-1001);
             return kept == kDeep - 1 && rec.messages().isEmpty()
                        ? QString()
                        : fail(QStringLiteral("%1 links kept; %2").arg(kept).arg(rec.texts().join(QLatin1Char('|'))));
         }},
        {"deleting the chain",
         [&] {
             QTreeWidgetItem *moved = nullptr;
             for (QTreeWidgetItemIterator it(tree); *it && !moved; ++it) {
                 if ((*it)->text(0) == chainName(1))
                     moved = *it;
             }
             if (!moved)
                 return fail(QStringLiteral("chain not shown"));
             selectNodes(tree, {TTreeNode::dataOf(moved)->id});
             rec.answer(MsgButton::Ok);
             form->Tree_del();
             const qint64 left = server->PJFileConn.queryInt(
                 QStringLiteral("select count(*) from D_TreeStandard where NodeName like '层%'"));
             return left == 0 && nodeCount(tree) == 4 ? QString()
                                                      : fail(QStringLiteral("%1 rows left").arg(left));
         }},
    };
    for (const Walk &walk : walks) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(walk.run(), QString()) << walk.name;
        std::printf("%-58s %6lld ms\n", walk.name, static_cast<long long>(timer.elapsed()));
    }
}

// Copying a branch that goes below the deepest shown level, and moving or deleting a node that
// is shown flattened, act on what lies below it in the table, not on how it is shown.
TEST_F(DeepTree, CopiesMovesAndDeletesOfFlattenedNodesKeepTheTableWhole)
{
    const int length = kLimit + 200;
    addChain(length);
    addProjectRow(-1100, -1001, 4, 9, QStringLiteral("别处"), -1001, 0);
    reload();
    rec.clear();
    form->TV3CankDragDrop = true;
    QTreeWidget *tree = form->TV3;
    QTreeWidgetItem *lastShown = findById(tree, chainId(kLimit - 2));
    ASSERT_NE(lastShown, nullptr);

    // A copy of the chain from level 990: every level of the copy below the one above.
    selectNodes(tree, {chainId(kLimit - 12)});
    form->Tree_Copy();
    selectNodes(tree, {-1100});
    form->Tree_Paste();
    ASSERT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    // Copies are named 层N(k): a link is a copy below the copy of the level above.
    const auto copyLinks = [this] {
        return server->PJFileConn.queryInt(QStringLiteral(
            "select count(*) from D_TreeStandard c join D_TreeStandard p on c.UID = p.ID "
            "where c.NodeName like '层%)' and p.NodeName like '层%)' and "
            "cast(substr(p.NodeName, 2, instr(p.NodeName, '(') - 2) as integer) = "
            "cast(substr(c.NodeName, 2, instr(c.NodeName, '(') - 2) as integer) - 1"));
    };
    EXPECT_EQ(copyLinks(), length - (kLimit - 12));
    // The copy is shown as the original is, and copied again it stays one chain.
    QTreeWidgetItem *copyTop = findById(tree, -1100)->child(0);
    ASSERT_EQ(copyTop->text(0), chainName(kLimit - 12) + QStringLiteral("(1)"));
    selectNodes(tree, {TTreeNode::dataOf(copyTop)->id});
    form->Tree_Copy();
    selectNodes(tree, {-1100});
    form->Tree_Paste();
    ASSERT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(copyLinks(), 2 * (length - (kLimit - 12)));

    // A flattened node is moved with everything below it in the table, not with its siblings
    // in the tree; and nothing is dropped into what lies below it.
    const int middle = kLimit + 100;
    selectNodes(tree, {chainId(middle)});
    EXPECT_FALSE(form->TV3DragOver(findById(tree, chainId(middle + 5))));
    form->TV3DragDrop(findById(tree, -1100));
    ASSERT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    QTreeWidgetItem *moved = findById(tree, -1100)->child(findById(tree, -1100)->childCount() - 1);
    EXPECT_EQ(moved->text(0), chainName(middle));
    EXPECT_EQ(moved->childCount(), length - middle);
    EXPECT_EQ(lastShown->childCount(), middle - (kLimit - 1));
    EXPECT_EQ(server->PJFileConn.queryInt(
                  QStringLiteral("select count(*) from D_TreeStandard where UID = :id"),
                  {{"id", TTreeNode::dataOf(moved)->id}}),
              1);
    // Still one chain from level 1 to the last, now with its lower part below 别处.
    const qint64 links = server->PJFileConn.queryInt(QStringLiteral(
        "select count(*) from D_TreeStandard c join D_TreeStandard p on c.UID = p.ID "
        "where c.NodeName like '层%' and c.NodeName not like '%(1)' and p.NodeName = '层' || "
        "(cast(substr(c.NodeName, 2) as integer) - 1)"));
    EXPECT_EQ(links, length - 2);

    // Deleting a flattened node deletes what lies below it, in the table and in the tree.
    const int cut = kLimit + 50;
    selectNodes(tree, {chainId(cut)});
    rec.answer(MsgButton::Ok);
    form->Tree_del();
    EXPECT_EQ(lastShown->childCount(), cut - (kLimit - 1));
    EXPECT_EQ(server->PJFileConn.queryInt(
                  QStringLiteral("select count(*) from D_TreeStandard where ID <= :id and ID >= :last"),
                  {{"id", chainId(cut)}, {"last", chainId(middle - 1)}}),
              0);
    EXPECT_EQ(findById(tree, chainId(middle - 1)), nullptr);
}

// The check names a tree deeper than the windows show, at its deepest node; a tree as deep as
// they show is sound.
TEST_F(DeepTree, CheckNamesATreeDeeperThanTheWindowsShow)
{
    struct Case {
        int length;
        bool sound;
    };
    const QList<Case> cases{{kLimit - 2, true}, {kLimit - 1, false}, {5000, false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(server->PJFileConn.exec(
            QStringLiteral("delete from D_TreeStandard where ID <= :top"), {{"top", kChainTop}}));
        ASSERT_TRUE(server->PJFileConn.exec(
            QStringLiteral("delete from D_DataResources where ID <= :top"), {{"top", kChainTop}}));
        addChain(c.length);
        QString text;
        QTextStream out(&text);
        EXPECT_EQ(checkProjectFile(dirs->ProjectFileName, out), c.sound) << c.length << text.toStdString();
        out.flush();
        const QString problem = QStringLiteral("%1\t%2\t目录层次过深: %3 层")
                                    .arg(chainId(c.length))
                                    .arg(chainName(c.length))
                                    .arg(c.length + 2);
        EXPECT_EQ(text.contains(problem), !c.sound) << c.length << text.toStdString();
    }
}

} // namespace lumora::test
