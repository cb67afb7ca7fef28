#pragma once

#include "numbering/PositionTree.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

namespace db {
class Connection;
}

// The positions dialog "部位设置": the project's tree of positions (floors, zones, components)
// generated from a few parameters, edited in place and stored on "确认".
//
// Every change, renames included, stays in the dialog's tree until "确认" replaces the stored
// tree in one transaction; "取消" leaves the stored tree as it was. A failed store says so and
// keeps the dialog open with the user's tree. A name emptied in place keeps its old name; a
// typed name has its axis numbers circled ("自动加圈") and its "-" turned into "～".
class TFRBuWei : public QDialog
{
    Q_OBJECT

public:
    // `project` is the open project's connection; it must outlive the dialog.
    explicit TFRBuWei(db::Connection &project, QWidget *parent = nullptr);

    // Loads the stored tree into `tree` (normally TV1) and expands it. Damaged rows load what
    // they can, and `problems` (when given) lists them. False with `error` set when the rows
    // cannot be read.
    bool loadTree(QTreeWidget *tree, QString *error = nullptr, QStringList *problems = nullptr);
    // The full name of a position: the names from the second level down to `node`.
    static QString GetbuWeiName(QTreeWidget *tree, QTreeWidgetItem *node);

    // Tri-state check boxes on every node (to pick positions).
    bool ShowTreeNodeCheck() const { return mChecks; }
    void setShowTreeNodeCheck(bool on);

    // The generators ("<<生成" of floors, zones and components) and the commands.
    void do1();
    void do2();
    void do3();
    void addNode(bool keepSelection);
    void editNode();
    void deleteNodes();
    void clearTree();
    void moveUp();
    void moveDown();
    void copyNodes();
    void cutNodes();
    void pasteNodes();
    // "确认": stores the tree; accepts when stored.
    void confirm();

    // The tree as it stands in the dialog.
    QList<PositionNode> positions() const;

    QTreeWidget *TV1 = nullptr;
    QLineEdit *UpCount = nullptr;      // 地上层数
    QLineEdit *DownCount = nullptr;    // 地下层数
    QComboBox *UpStyle = nullptr;
    QComboBox *DownStyle = nullptr;
    QComboBox *FloorDigits = nullptr;  // 大写 / 小写
    QComboBox *FloorOrder = nullptr;
    QPushButton *FloorButton = nullptr;
    QLineEdit *ZoneCount = nullptr;
    QComboBox *ZoneStyle = nullptr;
    QComboBox *ZoneDigits = nullptr;
    QPushButton *ZoneButton = nullptr;
    QComboBox *Component = nullptr;
    QPushButton *ComponentButton = nullptr;
    QCheckBox *AutoCircle = nullptr;
    QCheckBox *DashToTilde = nullptr;
    QCheckBox *EditOnClick = nullptr;
    QLabel *FullNameLabel = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *InsertButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;
    QMenu *TreeMenu = nullptr;

private:
    void buildLayout();
    void updateStates();
    void nameEdited(QTreeWidgetItem *item, int column);
    QString numberText(int n, QComboBox *digits) const;

    db::Connection &mProject;
    bool mChecks = false;
    QList<PositionNode> mClip;
};

} // namespace lumora
