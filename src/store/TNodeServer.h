#pragma once

#include "store/TFileServer.h"
#include "store/TNodeData.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {

class TLM_FileNodeDate;
namespace db {
class Transaction;
}

// What the tree window knows of the node the user chose: enough to place a new node next to or
// below it, or to paste into it.
struct TNodeTarget {
    int id = 0;
    int NodeType = 0;
    int PJid = 0;
    int ModelID = 0;
    int parentId = -1; // id of the tree node's parent; -1 at top level
};

// A node the store has written: the values its tree node shows.
struct TNewNode {
    int id = 0;
    int UID = -1;
    int SortNo = 0;
    int PJid = 0;
    int ModelID = 0;
    int NodeType = 0;
    QString NodeName;
    QString ModelSign;
    // Placed directly after the target node rather than appended below the parent.
    bool afterTarget = false;
};

// A sort number to write: node `id` of kind `NodeType` takes `SortNo`.
struct TSortEntry {
    int id = 0;
    int NodeType = 0;
    int SortNo = 0;
};

// The six volume marks of a template node, one per receiving party.
struct TVolumeMarks {
    QString shigong_zj;
    QString jianli_zj;
    QString guanli_zj;
    QString danganguan_zj;
    QString jianshe_zj;
    QString shiji_zj;
};

// The summary tables an inspection-lot template links to.
struct TFenBuLinks {
    int SubSectionId = 944; // division summary template
    QString SubSectionName;
    int ChildSubSectionId = 944; // sub-division summary template
    QString ChildSubSectionName;
    int SubEntryId = 943; // sub-item summary template
    QString SubEntryName;
};

// One node of a subtree to copy, as the tree shows it (children in display order).
struct TCopySource {
    int id = 0;
    int NodeType = 0;
    int PJid = 0;
    int ModelID = 0;
    QString caption;
    QList<TCopySource> children;
    // The node's parent in the tree table when the tree shows it higher up, below an ancestor,
    // because it lies too deep; a copy or move keeps it below (the copy of) that parent.
    std::optional<int> storedParent;
};

// One node a paste wrote, with the nodes written below it.
struct TCopiedNode {
    int id = 0;
    int PJid = 0;
    int ModelID = 0;
    int NodeType = 0;
    QString caption;
    bool topLevel = false; // a project folder: shown at top level, not below the target
    QList<TCopiedNode> children;
    // Set when the copy was written below the copy of its source's stored parent rather than
    // below the node it is shown under (see TCopySource): the ID of that parent's copy.
    std::optional<int> storedParent;
};

// The data side of the document tree: everything that reads or writes single nodes of the
// project or of the working template library. It loads and stores node documents by storage
// class, computes IDs and sort numbers, renames and re-sorts, copies subtrees with their
// documents, deletes subtrees with every dependent row and creates nodes of every kind.
//
// Nothing here touches a tree control: operations take IDs and node records and return what
// they wrote, and the tree window (TNodeTree) shows exactly that. Each operation that writes
// runs in one transaction: it is stored whole or not at all, and a false or empty result means
// nothing was changed. Every value reaches the database as a bound parameter.
class TNodeServer : public TFileServer
{
public:
    TNodeServer(TDirServer &dirs, PasswordPrompt *prompt);
    ~TNodeServer() override;

    // --- Documents ------------------------------------------------------------------------
    // The document of row `ID` of `table`: true when the row exists and its OLE is not null;
    // `stream` then holds the bytes, otherwise it is emptied. A document that is there but
    // cannot be read (longer than the engine's limit, on a damaged page) gives false with the
    // reason in `unreadable` (emptied otherwise); it is never stored over afterwards.
    bool LoadOLEFromTable(int ID, QByteArray *stream, db::Connection &query, const QString &table,
                          QString *unreadable = nullptr);
    // Stores `stream` as the document of row `ID`. False when the statement fails or no row
    // was changed (the row does not exist): the bytes are then not stored. Also false, with
    // nothing written, when the stored document cannot be read (found so by a load, or longer
    // than the engine's limit): what the user cannot see is never replaced.
    bool SaveOLEtoTable(int ID, const QByteArray &stream, db::Connection &query,
                        const QString &table);
    bool LoadOLEFromCoreTreeStandardTable(int ID, QByteArray *stream);
    bool LoadOLEFromDataResources(int ID, QByteArray *stream);
    bool LoadOLEFromT_ExampleTable(int ID, QByteArray *stream);
    bool SaveOLEtoCoreTreeStandardTable(int ID, const QByteArray &stream);
    bool SaveOLEtoT_ExampleTable(int ID, const QByteArray &stream);
    // Stores the document and its modification time together.
    bool SaveOLEtoDataResourcesTable(int ID, const QByteArray &stream);
    // The document of a node, from where its storage class keeps it (template library, project
    // or examples). False for kinds without a document. `unreadable` as for LoadOLEFromTable.
    bool LoadNodeDocument(int ID, int NodeType, QByteArray *stream, QString *unreadable = nullptr);
    // Stores a node's document where its storage class keeps it. Template documents and
    // examples are stored only in template-administrator mode. A document that cannot be read
    // is never stored over (see SaveOLEtoTable).
    bool SaveNodeDocument(int ID, int NodeType, const QByteArray &stream,
                          bool templateAdministrator);

    // --- IDs, sort numbers and look-ups -----------------------------------------------------
    // The first field of the first row of `sql` (0 without rows); "Error in  getMaxid" and 0
    // on failure.
    int getMaxID(const QString &sql, db::Connection &query, const db::Bindings &values = {});
    // The same with the text "Error in  getMaxSortNo".
    int getMaxSortNo(const QString &sql, db::Connection &query, const db::Bindings &values = {});
    // The smallest project node ID, at most -1000 ("Error in  getMinId" and -1000 on failure).
    // New project IDs are this value - 1.
    int UserTreeNodeMinID();
    // The largest template node ID ("Error in  CoreTreeNodeMaxID" and 0 on failure). New
    // template IDs are this value + 1.
    int CoreTreeNodeMaxID();
    // The template a node was made from: its own ID for template-side kinds, else the ModelID
    // of its project row. False when the row is missing or the query fails.
    bool GetModelIdandTid(int ID, int NodeType, int *ModelID);
    // The volume parents of a project row; the outputs stay unchanged without a row.
    void getVUid(int ID, int &Vid_sg, int &Vid_jl, int &Vid_js, int &Vid_da);
    // The volume marks of a template row; all empty without a row or library.
    TVolumeMarks getVolumes(int ID);
    // The summary templates an inspection-lot template links to. False without the row.
    bool GetModelFenBUTid(int ID, TFenBuLinks *links);
    // The division and sub-division summary templates of a template row that are set (ID not
    // 0, name not blank), in that order. Both lists are cleared first.
    void GetLinkTableID(int ID, QList<int> *ids, QStringList *names);
    // The sign of the working template library (ModelSign of its D_ModelInfo); empty when no
    // library is connected.
    QString GetTemplateModelSign();

    // --- Rename and re-sort ------------------------------------------------------------------
    // Renames the node's row: in the template library for template-side kinds, in the project
    // otherwise. False when no row was renamed.
    bool EditedNodeName(const TNodeData &data, const QString &name);
    // Writes the node's SortNo, in the database its kind lives in. False when no row changed.
    bool UpdateNodeSortNo(int value, int ID, int NodeType);
    // Writes every entry's SortNo, each in the database its kind lives in, all or nothing.
    // Entries whose row is missing are skipped. False (nothing written, the reason in `error`)
    // when a statement fails.
    bool UpdateNodeSortNos(const QList<TSortEntry> &entries, QString *error = nullptr);

    // --- Move (TNodeServerMove.cpp) -----------------------------------------------------------
    // Moves the project subtrees `sources` below project node `targetId`, each appended after
    // the target's children, and gives every moved node a fresh ID below every existing one:
    // the tree row, the stored document and the sub-division row follow the new ID. Inner order
    // is kept (children numbered 1, 2, 3 …; rows below a node that the tree does not show
    // follow the shown ones). With `targetProject` not 0 the moved rows join that project item.
    // One transaction: the map from old to new IDs, or nothing (nothing moved, the reason in
    // `error`).
    std::optional<QHash<int, int>> MoveSubtreeRows(const QList<TCopySource> &sources, int targetId,
                                                   int targetProject, QString *error = nullptr);

    // --- Region flag --------------------------------------------------------------------------
    // Adds the yes/no column hasAre to the library's tree table when it lacks it. False when the
    // column is missing and could not be added.
    bool EnsureRegionColumn(QString *error = nullptr);
    // Writes the region flag (-1 on, 0 off) of the library rows `ids`, all or nothing.
    bool SetRegionFlag(const QList<int> &ids, bool on, QString *error = nullptr);

    // --- Copy, paste, delete -----------------------------------------------------------------
    // "name(n)": a trailing "(…)" is replaced, otherwise "(n)" is appended.
    static QString SetNameSuffix(const QString &name, int n);
    // Copies row `oldID` of `sourceTable` to `targetTable` under `newID`, every column by name.
    // False when the row does not exist or the insert fails.
    bool CopyRowToNewId(int oldID, int newID, db::Connection &query, const QString &targetTable,
                        const QString &sourceTable);

    // The node clipboard: one entry "ID,NodeType,caption" per copied node; ClipBarFMode is -1
    // while empty and 1 once something was copied.
    QStringList ClipBarFlist;
    int ClipBarFMode = -1;
    // Parses a clipboard entry. False when it is not one.
    static bool parseClipEntry(const QString &entry, int *ID, int *NodeType, QString *caption);

    // Writes copies of the subtrees `sources` below `target` (at top level, in project
    // `defaultProject`, when there is none) with new IDs, suffixed names, copied documents and
    // sub-division rows. Project folders become new top-level project folders with copies of
    // their information items. All in one transaction: empty result and nothing written on
    // any failure (reported to the user).
    std::optional<QList<TCopiedNode>> PasteSubtrees(const QList<TCopySource> &sources,
                                                   const TNodeTarget *target, int defaultProject);

    // Deletes node `ID` and its whole subtree (every row below it, shown or hidden) from the
    // database the node's kind lives in, with their documents, sub-division rows and, for
    // project folders, their information items. Examples delete nothing. In one transaction;
    // false (nothing deleted) when any statement fails, with the reason in `error`.
    bool DeleteSubtreeRows(int ID, int NodeType, QString *error = nullptr);

    // --- Creation (TNodeServerCreate.cpp) ----------------------------------------------------
    // A table from a template node (IsFromTemplate), a sample table (AExampleCellID != -1) or a
    // copy of a project table (ID AModelID), below or after `T`. A failed insert says so and
    // creates nothing.
    std::optional<TNewNode> addCellFileNode2(const TNodeTarget *T, bool IsFromTemplate,
                                             bool addtoend, int AExampleCellID,
                                             const QString &ANodeName, int AModelID,
                                             int ANodeType);
    // As addCellFileNode2, for cloning a table: the target's template is kept.
    std::optional<TNewNode> CloningCellFileNode(const TNodeTarget *T, bool isFromTemplate,
                                                bool addtoend, int AExampleCellID,
                                                const QString &ANodeName, int AModelID,
                                                int ANodeType);
    // A division, sub-division or sub-item record table below `folder`, from template AModelID.
    // Nothing is created when that template has no document.
    std::optional<TNewNode> addUserFenBUFileNode(const TNodeTarget &folder,
                                                 const QString &ANodeName, int ANodeType,
                                                 int AModelID);
    std::optional<TNewNode> addUserFenxiangFileNode(const TNodeTarget &folder,
                                                    const QString &ANodeName, int ANodeType,
                                                    int AModelID);
    // A node holding an outside file's bytes (pictures included). Nothing without a target, a
    // readable file or a template.
    std::optional<TNewNode> addLinkFileNode(const TNodeTarget *T, const QString &AFileName,
                                            const QString &ANodeName, int ANodeType);
    // A project folder below (or, for a document node, beside) `T`.
    std::optional<TNewNode> addFolderNode(const TNodeTarget *T, const QString &ANodeName,
                                          int ANodeType);
    // A project folder with a given template ID below `AToParentNode`.
    std::optional<TNewNode> addFolderNode2(const TNodeTarget *AToParentNode,
                                           const QString &ANodeName, int ANodeType, int AModelID);
    // A sub-division folder with its D_FenBuNode row, placed in volume `AVid`, all marks set.
    std::optional<TNewNode> addFenBuFolderNode(const TNodeTarget *T, int ishide, int AVid,
                                               int AFenBu, const QString &ANodeName,
                                               int ANodeType);
    // A top-level project folder (its PJID is its own ID) with a copy of the information items
    // of T's project (T a project folder) or of the default set.
    std::optional<TNewNode> addPJFolderNode(const TNodeTarget *T, const QString &ANodeName,
                                            int ANodeType);
    // Copies the information items of project `S` (0: the default set) to project `newPJID`,
    // with IDs (and parent IDs) moved past every existing ID.
    bool CopyProjectItems(int S, int newPJID);
    // A template-library document from a file, and a template-library folder (administrator
    // mode), below `T`.
    std::optional<TNewNode> addCoreFileNode(const TNodeTarget *T, const QString &AFileName,
                                            const QString &ANodeName, int ANodeType);
    std::optional<TNewNode> addCoreFOlderNode(const TNodeTarget *T, const QString &ANodeName,
                                              int ANodeType);

    // The message shown when a table's rows could not be written.
    static const QString kTableInsertError;

private:
    // Completes a new table's record (name, type, library sign, the table file kind, times,
    // volume marks of template `marksModelId`), writes its rows and commits `transaction`.
    // False with the reason in `error`.
    bool storeTableRecord(TLM_FileNodeDate &record, const QString &name, int nodeType,
                          const QString &sign, int marksModelId, db::Transaction &transaction,
                          QString *error);
    // Where a new folder goes for target T (its parent) and the template it comes from.
    void folderPlacement(const TNodeTarget *T, int *parent, int *modelId);

    struct Placement {
        int parent = -1;
        int SortNo = 1;
        int project = 0;
        bool afterTarget = false;
    };
    db::Connection &connectionFor(int NodeType);
    int reportedInt(const QString &sql, db::Connection &query, const db::Bindings &values,
                    const QString &errorText, int fallback);
    std::optional<Placement> placeTable(const TNodeTarget *T, bool addtoend, QString *error);
    std::optional<TNewNode> insertTableNode(const TNodeTarget *T, bool IsFromTemplate,
                                            bool addtoend, int AExampleCellID,
                                            const QString &ANodeName, int AModelID,
                                            int ANodeType, bool keepTargetModel);
    std::optional<TNewNode> insertFenBuFileNode(const TNodeTarget &folder,
                                                const QString &ANodeName, int ANodeType,
                                                int AModelID);
    std::optional<TNewNode> insertFolder(int parent, int project, int modelId,
                                         const QString &ANodeName, int ANodeType, QString *error);
    std::optional<TNewNode> insertCoreNode(const TNodeTarget *T, const QString *AFileName,
                                           const QString &ANodeName, int ANodeType);
    bool copyProjectItems(int S, int newPJID, QString *error);
    std::optional<TCopiedNode> pasteOne(const TCopySource &source, const TNodeTarget *target,
                                        int defaultProject, QString *error);
    bool copyDependentRow(const QString &table, int oldID, int newID, QString *error);
    // True when row `ID` of `table` holds a document that cannot be read, so nothing may be
    // stored over it.
    bool storeRefused(db::Connection &query, const QString &table, int ID) const;
    static QString storedKey(const db::Connection &query, const QString &table, int ID);

    // Documents found unreadable by a load, by file, table and ID.
    QSet<QString> mUnreadable;
};

} // namespace lumora
