#pragma once

#include "store/TNodeData.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

class TGrid;
class TNodeServer;

// The document tree window docked at the side of the main window: the template tree TV1 of
// the working template library with the library list ComboBox1, and the project tree TV3 of the
// open project. Focusing a table node loads its document into the table editor through the
// document holder (TGrid); leaving the table, switching library or saving stores it back into
// the project through the node store. Template and example tables are read-only unless the
// template administrator mode (SuperMan) is on.
class TTreeView1Form : public QWidget
{
    Q_OBJECT

public:
    // `server` is not owned; it must outlive the window.
    explicit TTreeView1Form(TNodeServer &server, QWidget *parent = nullptr);
    ~TTreeView1Form() override;

    // The document holder the window drives.
    TGrid &Grid_Frame() const { return *FGrid_Frame; }

    // Selects working library `n` (out of range: the first) and loads both trees. Nothing
    // happens without an installed library; without an open project the user is told so.
    void setWorkingTemplate(int n);
    int WorkingTemplate() const { return FWorkingTemplate; }

    // Re-reads the library list into ComboBox1 (libraries installed or removed meanwhile).
    void fillLibraryList();

    // Empties the project tree and the editor after the project was closed.
    void projectClosed();

    // Loads the table of node `Pdata` into the editor. False, with the open table kept, when
    // the open table could not be stored first.
    bool CreateXLGChild(const TNodeData &Pdata);
    // Commits the cell being edited and stores the open table when it was changed. False when
    // the store failed: the user was told and the table stays modified.
    bool FinishAndSaveEdit();
    // Shows table editor page `index` (TGridForm::Page).
    void SetWorkParent(int index);

    // The record of the focused node of TV1 or TV3; nullptr when none.
    TNodeData *CurNodeData() const;
    // True in template administrator mode (SuperMan of the settings).
    bool templateAdministrator() const;

    // Shows a text in a status panel of the main window; unset: texts go nowhere.
    std::function<void(int panel, const QString &text)> statusText;

    QComboBox *ComboBox1 = nullptr;
    QTreeWidget *TV1 = nullptr;
    QTreeWidget *TV3 = nullptr;

private:
    void loadTemplateTree();
    void loadProjectTree();
    void nodeFocused(QTreeWidget *tree, QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void openNode(QTreeWidget *tree, QTreeWidgetItem *node, QTreeWidgetItem *previous);
    void ComboBox1Change(int index);
    void showStatus(int panel, const QString &text);
    static bool opensAsTable(int nodeType);

    TNodeServer &NodeServer;
    std::unique_ptr<TGrid> FGrid_Frame;
    QTreeWidget *CurTV = nullptr;
    int FWorkingTemplate = -1;
    int CurChildMode = -1;
    // Set while a node is being opened or the trees load: focus changes are then ignored.
    bool await = false;
};

} // namespace lumora
