#pragma once

#include "output/VolumePackage.h"
#include "store/TExportNodeData.h"

#include <QDialog>
#include <QList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace lumora {

namespace db {
class Connection;
}

// "工程资料输出": the volume window over the tree of the open project or of the template library.
// Page "组卷配置" shows the tree with the name and the six participation marks; a double click on
// a party column, or "参与组卷"/"取消组卷" of the tree's menu, toggles the mark and writes it at
// once (the display changes only after the write succeeded). Page "组卷输出" shows the tree
// filtered by the chosen party ("单位选择"), and from there the table of contents of the selected
// nodes ("&V生成目录") and the hand-over package ("&k开始组卷") are made. Several nodes may be
// selected, all of one level under one parent.
class TFRVolumes : public QDialog
{
    Q_OBJECT

public:
    // What the window is opened for: the package of the project ("&k开始组卷" shown), the table
    // of contents ("&V生成目录" shown), or the marks of the template library (configuration only).
    enum class Use { Package, Directory, Library };

    // A node listed for a table of contents.
    struct Listed {
        int id = 0;
        QString title;
        int nodeType = 0;
    };

    // `connection` is the one the tree is read from and the marks are written to (not owned).
    TFRVolumes(db::Connection &connection, Use use, QWidget *parent = nullptr);
    ~TFRVolumes() override;

    // The tree query; "%s" (or "%1") stands for D_TreeStandard.
    QString DBSQL = QStringLiteral("Select * from %s ORDER BY Uid DESC,SortNo ");

    // Builds the tree from DBSQL, expands the first node and shows page "组卷配置". False (the
    // user told) when the tree cannot be read.
    bool BuildTree();

    // Toggles the mark of `item` in party column `column` (1 … 6). The display changes only when
    // the new mark was stored; otherwise the old one stays and "组卷设置没有保存成功:" with the
    // reason is shown. False when nothing changed.
    bool toggleMark(QTreeWidgetItem *item, int column);
    // The toggle command on the focused node and column.
    void SetVol();
    // Brings the command's caption and state up to date with the focused cell.
    void updateSetVol();

    // Page "组卷输出" (party columns hidden, the filter applied) and page "组卷配置" (everything
    // shown again).
    void showOutputPage();
    void showConfigPage();
    // Applies the party filter of `caption` ("全部": all nodes).
    void setParty(const QString &caption);
    QString party() const;

    // The selected nodes in tree order.
    QList<QTreeWidgetItem *> selectedNodes() const;
    // The nodes of a table of contents: for each selected node in order, it and its visible
    // descendants depth first, each node once.
    QList<Listed> listedNodes() const;

    // "&V生成目录": the table of contents through directoryMaker. "&k开始组卷": asks for the
    // package's name (and whether an existing folder may be replaced), then sets PackageFolder
    // and closes the window; the caller writes the package with packageRequest(), so that the
    // main window's progress bar and its stop button can be used meanwhile.
    void makeDirectory();
    void startPackage();

    // Makes the table of contents of the listed nodes at the first selected node; true when it
    // was made (the window then closes). Set by the document tree window.
    std::function<bool(const QList<int> &selectedIds, const QList<Listed> &listed)> directoryMaker;
    // The installed table-of-contents form, the folder the save dialog starts in and the
    // project's title for the package.
    QString contentsForm;
    QString userFolder;
    QString projectTitle;
    // The package folder the user chose; empty until "&k开始组卷" was confirmed.
    QString PackageFolder;
    // The package of the chosen party and selected nodes (without copyProject and progress).
    VolumePackageRequest packageRequest() const;

    QTabWidget *PageControl = nullptr;
    QTreeWidget *TV = nullptr;
    QLabel *Hint = nullptr;
    QComboBox *CbUnit = nullptr;
    QPushButton *BtnExit1 = nullptr;
    QPushButton *BtnNext = nullptr;
    QPushButton *BtnExit2 = nullptr;
    QPushButton *BtnDirectory = nullptr;
    QPushButton *BtnStart = nullptr;
    QPushButton *BtnPrev = nullptr;
    QAction *SetVolAction = nullptr;

private:
    void keepOneLevelSelected();
    void applyFilter();
    void showAll();
    void revealFocused();
    // Whether some document below the selected nodes (all nodes when none) takes part for the
    // chosen party.
    bool anyDocumentFor(int party) const;

    db::Connection &PJFileConn;
    Use mUse;
    QVBoxLayout *mConfigTreeBox = nullptr;
    QVBoxLayout *mOutputTreeBox = nullptr;
    bool mAdjustingSelection = false;
};

} // namespace lumora
