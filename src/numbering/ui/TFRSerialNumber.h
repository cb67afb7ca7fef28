#pragma once

#include "numbering/PositionTree.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

class TFRBuWei;
namespace db {
class Connection;
}

// The acceptance-position dialog "生成[name]验收部位": a small tree of groups (folders) and
// positions for which the document tree makes one table each. Positions are composed from the
// floors, zones and components of the project's positions tree (a hidden positions dialog) with
// their suffixes, or copied in bulk from the ticked part of that tree ("<<批量生成(&P)"). Names
// typed in place have their axis numbers circled and "-" turned into "～". Nothing is written
// here; the caller reads TV1 after OK: column 0 the position, PositionTreeCommands::TypeRole
// (0 folder, 1 floor or position, 2 zone, 3 position leaf) and TableRole (the table name).
class TFRSerialNumber : public QDialog
{
    Q_OBJECT

public:
    explicit TFRSerialNumber(db::Connection &project, QWidget *parent = nullptr);
    ~TFRSerialNumber() override;

    // The table name: caption "生成[" + name + "]验收部位".
    void setNodecaption(const QString &name);
    QString Nodecaption() const { return mTable; }
    void hideNumberGroupBox(bool show);

    // "< 生成部位(&s)", "<<批量生成(&P)" and the tree commands.
    void generatePosition();
    void batchGenerate();
    // Copies the ticked part of `positions` (the positions dialog's tree) into TV1.
    void copyTicked(QTreeWidget *positions);
    void addPosition();
    void addSameLevelFolder();
    void addSubFolder();
    void confirm();
    // Fills the floor list again from the stored positions.
    void reloadPositions();

    // The positions dialog behind the lists (hidden until "<<批量生成(&P)").
    TFRBuWei *positionsDialog() const { return mPositions; }

    QTreeWidget *TV1 = nullptr;
    QComboBox *FloorBox = nullptr;
    QComboBox *ZoneBox = nullptr;
    QComboBox *PartBox = nullptr;
    QLineEdit *FloorSuffix = nullptr;
    QLineEdit *ZoneSuffix = nullptr;
    QLineEdit *PartSuffix = nullptr;
    QPushButton *GenerateButton = nullptr;
    QPushButton *BatchButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QGroupBox *NumberGroup = nullptr;
    QMenu *TreeMenu = nullptr;

private:
    void buildLayout();
    void floorChosen(int index);
    void zoneChosen(int index);
    void nameEdited(QTreeWidgetItem *item, int column);
    void copyChildren(QTreeWidgetItem *from, QTreeWidgetItem *to, const QStringList &path);

    TFRBuWei *mPositions = nullptr;
    QList<PositionNode> mFloors;
    QString mTable;
    QList<PositionNode> mClip;
};

} // namespace lumora
