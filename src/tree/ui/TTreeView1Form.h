#pragma once

#include "output/BatchPrinter.h"
#include "output/ui/TFRVolumes.h"
#include "store/TNodeData.h"
#include "tree/TreeCommandStates.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDate;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

namespace lots {
struct CreatedTable;
struct StatisticsUi;
}
namespace store::server {
class TableLocks;
struct NodeChange;
} // namespace store::server
namespace batch {
class BatchHost;
class TFRFindetextinGridNode;
class TFRRenameAll;
class TFRresBase;
class TFRSheetSetup;
class TFRTableNO;
} // namespace batch
class TAppIni;
class TDocTreeWidget;
class TFROnlyFileGetSerialNumber;
class TFRSelectFenXiangForm;
class TGrid;
class TNodeAttribForm;
class TNodeServer;
class SelectPrintDialog;
class TNodeTree;
class TypingStore;

// The document tree window docked at the side of the main window: the template tree TV1 of
// the working template library with the library list ComboBox1, the project tree TV3 of the
// open project, and below it the example tree TV2 with the sample tables of the focused
// table's template. Focusing a table node loads its document into the table editor through the
// document holder (TGrid); leaving the table, switching library or saving stores it back into
// the project through the node store. Template and example tables are read-only unless the
// template administrator mode (SuperMan) is on.
//
// The window's commands (pop-up menus of the trees, keys) edit the trees: delete, move,
// drag and drop, copy and paste, rename, node attributes, folders and outside files, and in
// administrator mode the template library's own folders, region flags and sort numbers. Every
// command writes its rows through the node store first and changes the tree only for what was
// stored. The commands are split by area over TTreeView1Form*.cpp.
class TTreeView1Form : public QWidget
{
    Q_OBJECT

public:
    // `server` is not owned; it must outlive the window.
    explicit TTreeView1Form(TNodeServer &server, QWidget *parent = nullptr);
    ~TTreeView1Form() override;

    // The document holder the window drives.
    TGrid &Grid_Frame() const { return *FGrid_Frame; }
    // The tree-control side of the node store the window works through.
    TNodeTree &nodeTree() const { return *mNodeTree; }

    // Selects working library `n` (out of range: the first) and loads the trees. Nothing
    // happens without an installed library; without an open project the user is told so.
    void setWorkingTemplate(int n);
    int WorkingTemplate() const { return FWorkingTemplate; }

    // Re-reads the library list into ComboBox1 (libraries installed or removed meanwhile).
    void fillLibraryList();
    // The main window's template-library menu: choosing its item i (data i) selects library i
    // as ComboBox1 does, and the working library's item is ticked. The menu may be refilled.
    void setSYSTemplateMenuItem(QMenu *menu);

    // Empties the project tree and the editor after the project was closed.
    void projectClosed();

    // --- Server projects: rights and unsent tables (TTreeView1FormUnsent.cpp) ---------------
    // A project the user may only read (a server project without edit rights): every project
    // table opens read-only and the commands that change the project are greyed.
    void setProjectReadOnly(bool readOnly);
    bool projectReadOnly() const { return mProjectReadOnly; }
    // "重新连接": connects to the server again, takes the shown table's lock again and stores
    // the table when it holds changes. False, after telling the user, when any of it failed.
    bool reconnectServer();
    // After a server project opened: tables kept in the recovery folder because the connection
    // was lost are offered back with the recovery question, and stored when taken up.
    void offerUnsentTables();

    // Loads the table of node `Pdata` into the editor. False, with the open table kept, when
    // the open table could not be stored first.
    bool CreateXLGChild(const TNodeData &Pdata);
    // Commits the cell being edited and stores the open table when it was changed. False when
    // the store failed: the user was told and the table stays modified.
    bool FinishAndSaveEdit();
    // Shows table editor page `index` (TGridForm::Page).
    void SetWorkParent(int index);

    // The record of the focused node of the current tree; nullptr when none.
    TNodeData *CurNodeData() const;
    // The tree the user works in (the one last pressed in or focused): TV1 at start.
    QTreeWidget *CurTV() const { return mCurTV; }
    void setCurTV(QTreeWidget *tree);
    // The last focused node of the template tree.
    QTreeWidgetItem *CurNode() const;
    // The project node commands act on: the first selected node of TV3, or else the top node
    // of the current project item.
    QTreeWidgetItem *Tv3CurNode() const;
    // True in template administrator mode (SuperMan of the settings).
    bool templateAdministrator() const;

    // --- Search and filter (TTreeView1FormSearch.cpp) ----------------------------------------
    // Searches `tree` for the next (or, without `Next`, the previous) node whose caption
    // contains `text` (any letter case), starting after the first selected node. Found: it is
    // selected alone and focused, returned in `found`, and the result is true. At the end the
    // user may start again from the first node.
    bool SelectTvNodeByName(QTreeWidget *tree, const QString &text, bool Next,
                            QTreeWidgetItem **found = nullptr);
    // Shows the template (project) nodes whose caption contains the search box's text.
    void Tree_FindNode();
    void Tree_FindNode2();
    // Shows only the template branches that hold project documents, or all again.
    void Tree_OnlyShowUserNode();

    // --- Tree editing (TTreeView1FormEdit.cpp) -----------------------------------------------
    void Tree_del();
    void Tree_MoveUp();
    void Tree_MoveDown();
    void Tree_Copy();
    void Tree_Paste();
    void Tree_RenameName();
    // Renames a template-tree node (its row first) and focuses it.
    void SetNodeText(QTreeWidgetItem *node, const QString &text);
    void Tree_ShowNodeAttribute();
    void Tree_LockDragDrop();
    void SetAredata();
    // 模板信息设置: the working library's name, region and year (administrators).
    void SetModuleinfo();
    void UpdateTemplateNodeStor();
    // Dragging the selected project nodes: whether they may be dropped on `onto`, and the drop.
    bool TV3DragOver(QTreeWidgetItem *onto) const;
    void TV3DragDrop(QTreeWidgetItem *onto);
    // Whether project folders may be dragged (setting CanChangCel at start).
    bool TV3CankDragDrop = false;
    // The node attributes dialog while it is open.
    TNodeAttribForm *nodeAttribForm() const;

    // --- Other commands (TTreeView1FormCommands.cpp) -----------------------------------------
    void Tree_NodeTotal();
    void Tree_FullExpand();
    void Tree_FullClose();
    // Switches between the stacked and the side-by-side layout (setting LockTVStyle).
    void WinStyle();
    // A new project table from the focused template, in folders that mirror the template's
    // (or, OnlyMe, at the project's current node). The name is asked with the name dialog.
    void Tree_addFileByTemplateNode();
    void Tree_addFileByTemplateNodeOnlyMe();
    void Tree_AddNewPJ();
    void Tree_addFolderByTemplateNode();
    void Tree_addSubFolderByTemplateNode();
    void Tree_Cloning();
    void Tree_addLinkFile_InCurNode();
    void Tree_addLinkFile_byTemplate();
    // Mirrors the template folders above template node `T` (and T itself) in the current
    // project; the project folder that mirrors T, or nullptr.
    QTreeWidgetItem *Tree_addParnetNode(QTreeWidgetItem *T);
    void Template_addFolderChild();
    void Template_addFolder();
    void Template_addLink();
    void Template_addNuLLCell();
    void Template_addXLG();
    void Example_ModiftNode();
    void Example_delNode();
    bool File_setPassword();
    bool File_ClearPassword();
    // Opens the table of entry `position` of the recent-tables list.
    void openRecentTable(int position);

    // --- Inspection-lot statistics (TTreeView1FormStatistics.cpp) ------------------------------
    // The statistics of the selected project nodes: 分部, 子分部, 分项 or all three (F10).
    void Tree_FenbuJianYanPeiFile();
    void Tree_ZiFenbuJianYanPeiFile();
    void Tree_FenXianJianYanPeiFile();
    void Tree_AddFengXiangJianYanPeiFile();
    // "刷新统计" of the selected summary table.
    void FenBuFenXiangTotal();
    // The inspection request form at the selected project node.
    void JianYuanPBaoYiandan();
    // "模板管理2": the assignment of inspection-lot templates and the request form.
    void SetTreeJYP_Fenbu();
    void SetTreeJYP_ZIFenbu();
    void SetTreeJYP_FengXiang();
    void SetTreeJYP_FengXiang_OnlyName();
    void UpdateBaoYuanDanID();
    // Answers the statistics question "分部(子分部)统计" (tests); unset: the user is asked.
    std::function<bool(const QString &question)> statisticsConfirm;
    // --- Creating tables (TTreeView1FormTables.cpp) ------------------------------------------
    // Many tables at once: one copy of the focused table per position of the acceptance-position
    // dialog, placed after it in the dialog's order, each with its position and information.
    void Tree_FastAddFileNodeByFile();
    // Template folders from an indented text outline (administrator mode).
    void insertTreeNodeFromTxtfile();
    // The focused project table as an example of its template; an empty example of the focused
    // template (administrator mode).
    void Tree_SaveToTemplateByCurNode();
    void Example_AddNullNode();
    // The focused project table's document replaces its template's.
    void Tree_UpdateFileByCurNode();
    // Opens (or makes) the construction log of a chosen day.
    void Tree_RiZHI();
    // The installed library "施工日志[全国]"; -1 when none.
    int logLibraryIndex() const;
    // Progress of long commands on the main window's bar (done of total; 0 of 0 ends it).
    std::function<void(int done, int total)> progress;
    // The same for commands the user may stop (the statistics): the bar with a stop button.
    // Returns false once the user asked to stop; 0 of 0 ends it. Unset: the statistics show
    // their progress in the status panel only and cannot be stopped.
    std::function<bool(int done, int total)> stoppableProgress;
    // Asks with the prepared new-table dialog; true when it was confirmed. Unset: the dialog is
    // shown modally. Tests replace it.
    std::function<bool(TFROnlyFileGetSerialNumber &dialog)> askNewTable;
    // --- Sheet export and import (TTreeView1FormSheetIO.cpp) ---------------------------------
    // Imports replace the open table (page 5, editable) with a workbook (.xlsx, .csv), a table
    // file (.CLL) or a single-table file (.CLT), as one undo step, only when the file was read
    // whole. Exports write the open table (any page showing it); without one they say so.
    bool File_ImprotToSheet_xls();
    bool File_ImprotToSheet_cLL();
    bool File_ExportSheetTo_XLS();
    bool File_ExportSheetTo_PDF();
    bool File_ExportSheetTo_JPG();
    bool File_ExportSheetTo_CLL();
    bool File_ExportSaveAs();
    // Whether the imports may run now: a project is open, the editor shows the table page and
    // the table may be edited.
    bool canImportToSheet() const;
    // The folder the import and export dialogs start in (the user folder).
    QString sheetFileFolder;
    // "批量打印勾选的...": the open table is stored first (nothing prints when that fails), then
    // the ticked table nodes of the project tree print in tree order (links skipped and
    // counted) with the choices of `dialog` (SelectPrint asks for them first).
    void SelectPrint();
    bool SelectPrintWith(SelectPrintDialog &dialog, BatchPrinter::Result *result = nullptr);
    // The ticked table and link nodes of the project tree, in tree order.
    QList<BatchPrinter::Item> tickedTables() const;

    // --- Volumes (TTreeView1FormVolumes.cpp) -------------------------------------------------
    // The volume window "工程资料输出" on the project with "&k开始组卷" (File_SaveAsVolume), on the
    // template library for its marks only (File_VolumeStep), and on the project with
    // "&V生成目录" (Tree_VolumeDirectory). Each needs an open project ("请先打开一个工程文件。").
    void File_SaveAsVolume();
    void File_VolumeStep();
    void Tree_VolumeDirectory();
    // "选择检验批分项组卷位置" (administrator mode): the volume position chosen in
    // TFRSelectFenXiangForm for the focused template node and every node below it.
    void Tree_SetNodeFenXiang();
    // The table of contents of `listed` as a new node "组卷目录表.cll" at the first of
    // `selectedIds`, opened in the editor and filled there as one undo step. Nothing is added
    // when the form is missing or not usable. True when the table was made.
    bool makeVolumeDirectory(const QList<int> &selectedIds, const QList<TFRVolumes::Listed> &listed);
    // Runs a prepared volume window; unset: shown modally. Tests replace it to drive the window.
    std::function<void(TFRVolumes &window)> runVolumes;
    // Runs the prepared position chooser; true when confirmed. Unset: shown modally.
    std::function<bool(TFRSelectFenXiangForm &chooser)> runFenXiangChooser;

    // --- Batch commands (TTreeView1FormBatch.cpp) ----------------------------------------------
    // The find window (F3), renaming many nodes, renumbering the tables of the focused folder,
    // the page setup of the selected branches and the information refresh (Ctrl+G). Jobs run
    // on the stored documents; the open table is stored first and reloaded when changed.
    void FindtextbyGrid();
    void RenameALLNodeName();
    void Tree_UpdataNodeNO();
    void ALLSheetSetup();
    void File_Updata_ProjectBaseMessage();
    // What the batch dialogs use of this window (made on first use).
    batch::BatchHost &batchHost();
    batch::TFRFindetextinGridNode *findForm() const;
    batch::TFRRenameAll *renameForm() const;
    // Called with true when a batch run starts and false when it ends (the main window's
    // command states); may be unset.
    std::function<void(bool running)> batchRunning;
    // Lets the given widgets (the running dialog's pause button) take input while the main
    // window's progress holds it; an empty list ends that. May be unset.
    std::function<void(const QList<QWidget *> &widgets)> holdExceptions;
    // The modal batch dialogs; unset: shown with exec(). Tests answer them (true: confirmed).
    std::function<bool(batch::TFRTableNO &dialog)> askTableNumbers;
    std::function<bool(batch::TFRSheetSetup &dialog)> askSheetSetup;
    std::function<void(batch::TFRresBase &dialog)> askRefresh;

    // --- Server projects (TTreeView1FormServer.cpp) ------------------------------------------
    // The table locks of the open server project; unset or null for a file project, whose
    // tables are always the user's own. A project table opened for editing takes its lock and
    // gives it back when it is left; one someone else edits opens read-only, the status bar
    // naming the holder, and becomes editable (reloaded) once the lock falls. Deleting or
    // moving project nodes takes the locks of every table below them first, or refuses.
    std::function<store::server::TableLocks *()> tableLocks;
    // Brings other programs' changes of the project into the project tree without reading it
    // again: nodes inserted, renamed, moved and deleted, the selection and the scroll position
    // kept. The table shown read-only is reloaded when its editor stored it.
    void applyServerChanges(const QList<store::server::NodeChange> &changes);
    // Reads the project tree again, keeping the selected and current nodes and the scroll
    // position (when more changed than can be followed one by one).
    void reloadServerTree();
    // Tries again to take the lock of the table shown read-only because someone else edits
    // it; on success the table is reloaded and may be edited. Also runs by itself every
    // kLockRetryMs while such a table is shown (a holder that died sends nothing).
    void retryTableLock();
    // The table shown read-only because someone else edits it; -1 when none.
    int lockWaitId() const { return mLockWaitId; }
    static constexpr int kLockRetryMs = 2000;

    // Recomputes the command states of the template tree, the project tree, and those of the
    // commands that act on the current tree.
    void UpdataButtonTV1();
    void UpdataButtonTV3();
    void updateCurrentTreeCommands();

    // A command of the window by name; nullptr when there is none.
    QAction *action(const QString &name) const { return mActions.value(name); }
    QMenu *TemplateMenu() const { return mTemplateMenu; }
    QMenu *ProjectMenu() const { return mProjectMenu; }
    QMenu *ExampleMenu() const { return mExampleMenu; }
    // Fits the menus to the mode and the node (administrator items, states) before showing.
    void prepareMenu(QMenu *menu);

    // Shows a text in a status panel of the main window; unset: texts go nowhere.
    std::function<void(int panel, const QString &text)> statusText;
    // Asks for a name (the name dialog); true with the name in `text`. Tests replace it.
    std::function<bool(const QString &prompt, const QString &label, QString &text)> askName;

    QComboBox *ComboBox1 = nullptr;
    QComboBox *CbBFindNode = nullptr;
    QComboBox *CbBFindCursTVNode = nullptr;
    QTreeWidget *TV1 = nullptr;
    QTreeWidget *TV2 = nullptr;
    QTreeWidget *TV3 = nullptr;
    QWidget *ExamplePanel = nullptr;
    QSplitter *MainSplitter = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Construction (TTreeView1Form.cpp, TTreeView1FormCommands.cpp).
    void createPanels();
    void createActions();
    void createMenus();
    QAction *addCommand(const char *name, const QString &caption, void (TTreeView1Form::*slot)(),
                        const QKeySequence &key = {});
    void applyStates(const CommandStates &states);
    void applyLayout(bool stacked);
    void loadSearchHistory();
    void saveSearchHistory();
    void searchBoxEntered(QComboBox *box, QTreeWidget *tree, bool templateBox);

    void loadTemplateTree();
    void loadProjectTree();
    void loadExampleTree(int modelId);
    void nodeFocused(QTreeWidget *tree, QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void exampleFocused(QTreeWidgetItem *current);
    void openNode(QTreeWidget *tree, QTreeWidgetItem *node, QTreeWidgetItem *previous);
    // Linked files and embedded documents open on the editor's other pages.
    bool openOutsideDocument(const TNodeData &data);
    // Whether the linked file `id` of the project is a table file (".XLG", ".CLL", ".CLT").
    bool isLinkedTable(int id);
    // Stores the embedded document of the open node when its working file changed.
    bool storePendingEmbeddedDocument();
    // Stores the shown table into the project as leaving it does. `whileTyping`: the store
    // made while the table is typed into, which leaves an open cell edit, the modified state
    // and the recent tables alone and hands a failure's text to `failure` instead of showing it.
    bool storeShownTable(bool whileTyping, QString *failure);
    bool templateHasRegionFlag(int templateId) const;
    void addTemplateNode(bool besideIt, int nodeType);
    // The embedded document open on the editor's page 6 (0: none) and its NodeType.
    int mEmbeddedId = 0;
    int mEmbeddedType = 0;
    void ComboBox1Change(int index);
    void tickLibraryMenu();
    void showStatus(int panel, const QString &text);
    void showTreeMenu(QTreeWidget *tree, QMenu *menu, const QPoint &at);
    static bool opensAsTable(int nodeType);

    // Editing helpers (TTreeView1FormEdit.cpp).
    void moveSelected(bool up);
    void forgetOpenTableIn(const QList<QTreeWidgetItem *> &removed);
    void followMovedIds(const QHash<int, int> &moved);
    bool askForName(const QString &prompt, const QString &label, QString &text);
    QTreeWidgetItem *addProjectFolder(QTreeWidgetItem *place, bool beside);
    void addTableFromTemplate(bool withFolders);
    void addLinkedSummaryTables(int templateId);
    // Creating tables (TTreeView1FormTables.cpp).
    void createTableActions();
    void addTableMenus();
    void prepareTableCommands();
    QString templateCaptionFor(int templateId) const;
    QTreeWidgetItem *subDivisionFolders(QTreeWidgetItem *templateNode, int templateId, int subPartVolume,
                                        const QString &subPart, const QString &work);
    bool fillOpenTable(const QString *number, const QString *position, bool info, const QDate &day);
    bool fillStoredTable(int id, int nodeType, const QString &position, bool info, const QString *number = nullptr);
    bool libraryMatches(const TNodeData &data, const QString &message);

    TNodeServer &NodeServer;
    std::unique_ptr<TGrid> FGrid_Frame;
    std::unique_ptr<TNodeTree> mNodeTree;
    // Keeps the shown table in the working copy while it is typed into.
    std::unique_ptr<TypingStore> mTypingStore;
    // The shown table was stored while typing since it was shown or last stored on leaving.
    bool mStoredWhileTyping = false;
    QTreeWidget *mCurTV = nullptr;
    int FWorkingTemplate = -1;
    int CurChildMode = -1;
    // Set while a node is being opened or the trees load: focus changes are then ignored.
    bool await = false;
    // The layout when no settings object is installed (stacked: true).
    bool mStacked = false;
    bool mOnlyUserNodes = false;
    // Set once the user moved a splitter: resizing then keeps the user's sizes.
    bool mUserSized = false;

    QHash<QString, QAction *> mActions;
    QMenu *mTemplateMenu = nullptr;
    QMenu *mProjectMenu = nullptr;
    QMenu *mExampleMenu = nullptr;
    QMenu *mTemplateAdminMenu = nullptr;
    QMenu *mTemplateAdminMenu2 = nullptr;
    QWidget *mTemplatePanel = nullptr;
    QWidget *mProjectPanel = nullptr;
    QSplitter *mProjectSplitter = nullptr;
    QPointer<TNodeAttribForm> mAttribForm;
    QPointer<QMenu> FSysTemplateMenuItem;

    // Volumes (TTreeView1FormVolumes.cpp).
    void createVolumeCommands();
    void showVolumes(TFRVolumes::Use use);
    // Writes the package the volume window asked for, with the progress bar and its stop button.
    void writePackage(VolumePackageRequest request);
    // Inspection-lot statistics (TTreeView1FormStatistics.cpp).
    void createStatisticsCommands();
    void runStatistics(int levels);
    void fillFenBuFolderItems(QMenu *menu, bool sameLevel);
    void assignTemplates(int level);
    void showCreatedTables(const QList<lots::CreatedTable> &tables);
    // The questions, status texts and progress of a statistics run; `stopped` turns true when
    // the user stops it, and must outlive the run.
    lots::StatisticsUi statisticsUi(bool *stopped);
    void endStatisticsProgress();
    // Opens a table the statistics made: default print margins, the project's information,
    // stored; false when it could not be opened or stored.
    bool prepareNewTable(QTreeWidgetItem *item);
    QWidget *mNameSetForm = nullptr;
    bool mStatisticsRunning = false;

    // Server projects (TTreeView1FormServer.cpp).
    store::server::TableLocks *serverLocks() const;
    // Takes the lock of project table `data` before it is shown, letting go of the one held for
    // the table shown before. False when the table must be shown read-only; `status` is then
    // the status bar's text.
    bool takeTableLock(const TNodeData &data, QString *status);
    // Lets go of the lock of the shown table (it is being left).
    void releaseTableLock();
    // Takes the locks of every table in the subtrees `tops` (in ID order) for `doing` (删除,
    // 移动); `taken` gets the locks this took. False after naming the table and its holder.
    bool lockSubtrees(const QList<QTreeWidgetItem *> &tops, const QString &doing, QList<qint64> *taken);
    // The same for the tables `ids` (named by `names` in the refusal).
    bool lockTables(const QList<qint64> &ids, const QHash<qint64, QString> &names, const QString &doing,
                    QList<qint64> *taken);
    void releaseLocks(const QList<qint64> &ids);
    // The shown table's lock follows its node to a new ID (a move).
    void followLockedId(const QHash<int, int> &moved);
    // The node of the lock held for the shown table (-1: none) and the table waited for.
    int mLockedId = -1;
    int mLockWaitId = -1;
    QTimer *mLockRetry = nullptr;

    // Batch commands (TTreeView1FormBatch.cpp).
    void createBatchCommands();
    bool batchAllowed();
    void reloadOpenTable(const QList<int> &changed);
    // Greys every command of this window while a batch run goes on (true) and brings each back
    // as it was, or as the states computed meanwhile say, when it ends (false).
    void holdCommandsForBatch(bool running);
    bool mBatchHold = false;
    QHash<QAction *, bool> mBatchHeld;
    std::unique_ptr<batch::BatchHost> mBatchHost;
    QPointer<batch::TFRFindetextinGridNode> mFindForm;
    QPointer<batch::TFRRenameAll> mRenameForm;

    // Server projects: unsent tables (TTreeView1FormUnsent.cpp).
    // Keeps a table whose store failed because the server connection was lost in the recovery
    // folder; the message for the user. With `gone` (ProjectPresence's text) the project was
    // deleted on the server: the message says that, and the project turns read-only, so that
    // the user can leave the table and close the project.
    QString keepUnsentTable(int id, int nodeType, const QByteArray &stored, const QString &gone = QString());
    // Asks the server whether a server project is still there (after a write failed, or before
    // a batch of writes): when it was deleted, tells the user once, turns the project read-only
    // and returns true; false when it is there or is a file (the caller goes on or says what
    // failed).
    bool tellIfProjectGone();
    // A leave after the server connection was lost tries the server once more before it
    // stores (typing pauses do not: they come every few seconds). Connected again, table `id`
    // is taken again, since the old session's locks ended with it. False, with the message in
    // `refusal`, when someone else holds the table now; true otherwise (a server still out of
    // reach lets the store fail and say so).
    bool retryLostConnection(int id, QString *refusal);
    // A table kept there reached the server: its file goes.
    void forgetUnsentTable(int id);
    bool mProjectReadOnly = false;
    // The enabled state of the project-changing commands when the project turned read-only.
    QHash<QAction *, bool> mReadOnlyHeld;
};

} // namespace lumora
