// Paste: copies of subtrees with new IDs, suffixed names and their documents.

#include "store/TNodeServer.h"

#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TreeRules.h"

#include <memory>

namespace lumora {

using namespace store;

// Copies the row of `table` whose ID is oldID into the same table under newID, through
// CopyRowToNewId on the project connection. It first counts the matching rows, so a node with no
// such row is not an error and returns true with nothing written. On any failure, `error` takes
// the connection's last error. pasteOne calls it for the document and the sub-division tables, and
// only for project-side nodes.
bool TNodeServer::copyDependentRow(const QString &table, int oldID, int newID, QString *error)
{
    bool ok = false;
    // The query runs with 0 as its default, and ok reports whether it ran at all; a count that
    // failed must not be read as "no row".
    const qint64 rows = PJFileConn.queryInt(
        QStringLiteral("select count(*) from %1 where %2 = :id").arg(table, col::ID), {{"id", oldID}},
        0, &ok);
    if (!ok) {
        *error = PJFileConn.lastError();
        return false;
    }
    if (rows == 0)
        return true; // a folder has no document row, most nodes no sub-division row
    if (!CopyRowToNewId(oldID, newID, PJFileConn, table, table)) {
        *error = PJFileConn.lastError();
        return false;
    }
    return true;
}

// Copies the one node `source` (not its children) below `target`.
std::optional<TCopiedNode> TNodeServer::pasteOne(const TCopySource &source,
                                                 const TNodeTarget *target, int defaultProject,
                                                 QString *error)
{
    // The copy starts with the source's type and model. The project-folder branch replaces the
    // model with the new folder's model; the other branch keeps the source's model.
    TCopiedNode copied;
    copied.NodeType = source.NodeType;
    copied.ModelID = source.ModelID;
    if (source.NodeType == NodeType::ProjectFolder) {
        // A project folder becomes a new project of its own, with a copy of the source
        // project's information items; its own rows are not copied.
        const auto folder = insertFolder(-1, 0, 0, source.caption, source.NodeType, error);
        if (!folder)
            return std::nullopt;
        // insertFolder has just placed the folder at the top level (-1) with project 0, whatever
        // the target is. This update makes its PJID its own new ID, so the folder is its own
        // project.
        if (!PJFileConn.exec(QStringLiteral("Update %1 set %2 = :id where %3 = :id")
                                 .arg(tbl::D_TreeStandard, col::PJID, col::ID),
                             {{"id", folder->id}})) {
            *error = PJFileConn.lastError();
            return std::nullopt;
        }
        // Copies the source project's D_ItemInfo rows into the new project, inside the caller's
        // transaction.
        if (!copyProjectItems(source.PJid, folder->id, error))
            return std::nullopt;
        copied.id = folder->id;
        copied.PJid = folder->id;
        copied.ModelID = folder->ModelID;
        copied.caption = folder->NodeName;
        // topLevel makes PasteSubtrees give this copy's children a parentId of -1, since the
        // folder has no parent of its own.
        copied.topLevel = true;
    } else {
        // Template-side types live in the template database, and all other types live in the
        // project database. The new ID is taken from the generator that belongs to that database.
        const bool templateSide = isTemplateSide(source.NodeType);
        db::Connection &connection = templateSide ? TemplateFileConn : PJFileConn;
        if (!connection.isOpen()) {
            *error = QStringLiteral("数据库没有连接");
            return std::nullopt;
        }
        const auto id = templateSide ? TreeRules::nextTemplateNodeId(connection, error)
                                     : TreeRules::nextProjectNodeId(connection, error);
        if (!id)
            return std::nullopt;
        // Without a target, the copy goes to the top level (-1) of defaultProject.
        const int parent = target ? target->id : -1;
        const int project = target ? target->PJid : defaultProject;
        // The sort number puts the copy after the parent's existing children. The same number is
        // the suffix that SetNameSuffix adds to the name, so repeated pastes under one parent get
        // distinct names.
        const auto sortNo = TreeRules::appendSortNo(connection, tbl::D_TreeStandard, parent, error);
        if (!sortNo)
            return std::nullopt;
        const QString caption = SetNameSuffix(source.caption, *sortNo);
        // CopyRowToNewId carries over the source's parent, sort number, name and project, so the
        // update below must rewrite them. A failed copy with an empty connection error is reported
        // as a missing source node.
        if (!CopyRowToNewId(source.id, *id, connection, tbl::D_TreeStandard, tbl::D_TreeStandard)) {
            *error = connection.lastError().isEmpty()
                         ? QStringLiteral("无法粘贴: %1 : 源节点不存在.").arg(source.caption)
                         : connection.lastError();
            return std::nullopt;
        }
        // The update includes the project column only when the tree table has one, which is
        // checked on this connection.
        const bool hasProject = connection.columnExists(tbl::D_TreeStandard, col::PJID);
        const QString sql = hasProject
                                ? QStringLiteral("Update %1 set %2 = :uid, %3 = :sortno, %4 = :name, %5 = "
                                                 ":project where %6 = :id")
                                      .arg(tbl::D_TreeStandard, col::UID, col::SortNo, col::NodeName,
                                           col::PJID, col::ID)
                                : QStringLiteral("Update %1 set %2 = :uid, %3 = :sortno, %4 = :name "
                                                 "where %5 = :id")
                                      .arg(tbl::D_TreeStandard, col::UID, col::SortNo, col::NodeName,
                                           col::ID);
        // The project binding is added only together with the :project placeholder in the longer
        // statement.
        db::Bindings values{{"uid", parent}, {"sortno", *sortNo}, {"name", caption}, {"id", *id}};
        if (hasProject)
            values.append({"project", project});
        if (!connection.exec(sql, values)) {
            *error = connection.lastError();
            return std::nullopt;
        }
        // Only project-side nodes carry document and sub-division rows. Because of the short
        // circuit, the second copy is skipped once the first has failed, and its error is already
        // set.
        if (!templateSide && (!copyDependentRow(tbl::D_DataResources, source.id, *id, error)
                              || !copyDependentRow(tbl::D_FenBuNode, source.id, *id, error)))
            return std::nullopt;
        copied.id = *id;
        copied.PJid = project;
        copied.caption = caption;
    }
    return copied;
}

// Returns copies that run parallel to `sources`, each with its children nested in the same order.
// An empty `sources` returns an empty list without touching either database. Every failure shows a
// message and returns nullopt before any commit.
std::optional<QList<TCopiedNode>> TNodeServer::PasteSubtrees(const QList<TCopySource> &sources,
                                                            const TNodeTarget *target,
                                                            int defaultProject)
{
    QString error;
    const auto fail = [&error]() -> std::optional<QList<TCopiedNode>> {
        Msg::error(withDetail(QStringLiteral("粘贴时发生错误。"), error));
        return std::nullopt;
    };
    if (sources.isEmpty())
        return QList<TCopiedNode>();
    if (!PJFileConn.isOpen()) {
        error = QStringLiteral("没有打开的工程");
        return fail();
    }
    // The whole paste is one change: both databases roll back together on any failure.
    db::Transaction projectTransaction(PJFileConn);
    std::unique_ptr<db::Transaction> templateTransaction;
    // A template transaction exists only when the template file is open. A template-side node
    // pasted with it closed fails in pasteOne's open check.
    if (TemplateFileConn.isOpen())
        templateTransaction = std::make_unique<db::Transaction>(TemplateFileConn);
    if (!projectTransaction.isActive()) {
        error = projectTransaction.lastError();
        return fail();
    }
    // Parents before children, each subtree in order, by a loop: a subtree may be as deep as
    // the tree is. Every copy gets its place in the result before it is written, so the
    // pointers into the result stay valid (no list grows after its places are made).
    QList<TCopiedNode> pasted(sources.size());
    // One node still to copy: its source, the target to place it below (nullopt means the top
    // level) and the slot in the result that its copy fills.
    struct Pending {
        const TCopySource *source;
        std::optional<TNodeTarget> target;
        TCopiedNode *copied;
    };
    // Used as a stack: takeLast returns the most recently appended entry, so each subtree is
    // finished before its next sibling starts.
    QList<Pending> pending;
    // Where the copy of each node went, for the nodes shown away from their parent.
    QHash<int, TNodeTarget> copiesOf;
    // Appended in reverse so that they come off the stack in order. For sources A and B, pending
    // is [B, A], and A is copied first.
    for (qsizetype i = sources.size() - 1; i >= 0; --i)
        pending.append({&sources.at(i), target ? std::optional<TNodeTarget>(*target) : std::nullopt,
                        &pasted[i]});
    while (!pending.isEmpty()) {
        Pending next = pending.takeLast();
        const std::optional<int> &storedParent = next.source->storedParent;
        // A source whose stored parent was already copied in this same paste goes below that copy
        // instead of the given target. For example, if node 7 is stored under node 5 and 5 was
        // pasted earlier, 7 lands under 5's copy.
        const bool belowStoredParent = storedParent && copiesOf.contains(*storedParent);
        if (belowStoredParent)
            next.target = copiesOf.value(*storedParent);
        auto node = pasteOne(*next.source, next.target ? &*next.target : nullptr, defaultProject,
                             &error);
        if (!node)
            return fail();
        *next.copied = std::move(*node);
        // The copy records the ID of the parent it was actually placed under.
        if (belowStoredParent)
            next.copied->storedParent = next.target->id;
        const TCopiedNode &copied = *next.copied;
        // The target that this copy's children are placed below. Its parentId is the copy's own
        // parent, or -1 when there was no target or the copy became a top-level project folder.
        const TNodeTarget below{copied.id, copied.NodeType, copied.PJid, copied.ModelID,
                                next.target && !copied.topLevel ? next.target->id : -1};
        // Keyed by the source ID, which is what later storedParent values refer to.
        copiesOf.insert(next.source->id, below);
        const QList<TCopySource> &children = next.source->children;
        // The children's slots are sized before any pointer into them is taken, and this list is
        // never resized again, so the pointers held in pending stay valid.
        next.copied->children.resize(children.size());
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            pending.append({&children.at(i), below, &next.copied->children[i]});
    }
    // The template database commits first. If that fails, the project transaction is not committed
    // and is left to roll back. The reported error prefers the template's own error when it has
    // one.
    if ((templateTransaction && !templateTransaction->commit()) || !projectTransaction.commit()) {
        error = templateTransaction && !templateTransaction->lastError().isEmpty()
                    ? templateTransaction->lastError()
                    : projectTransaction.lastError();
        return fail();
    }
    // Set only after both commits succeeded.
    Modified = true;
    return pasted;
}

} // namespace lumora
