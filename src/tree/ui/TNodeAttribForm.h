#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace lumora {

class TNodeServer;
namespace db {
class Connection;
}

// The node attributes dialog ("属性"): shows a node's ID, name, kind, sort number and, for
// project nodes, its template, times and project; lets the user rename it and, in template
// administrator mode, change its kind, its region flag and the summary tables an
// inspection-lot template links to. Shown without blocking the tree window.
//
// The node's row is read from and written to the database of the tree the node is shown in
// (the template library for the template tree, the project for the project tree), whatever
// kind is chosen. The tree node changes only after its row was written; a failed write is
// reported and the dialog stays open.
class TNodeAttribForm : public QDialog
{
    Q_OBJECT

public:
    // `inLibrary`: the node is shown in the template tree. The node is looked up again by ID and
    // kind when the dialog is confirmed, so it may go away meanwhile.
    TNodeAttribForm(QWidget *owner, bool administrator, QTreeWidget *tree, int id, int nodeType,
                    bool inLibrary, TNodeServer &server);

    // The number a type-list entry stands for ("31:检验批记录表" or "156"). False when it is not
    // a number.
    static bool parseType(const QString &entry, int *type);
    // The entries of the type list: codes 0 to 109, with their names where they have one.
    static QStringList typeEntries();

    // Writes the edited values (what "确定(&O)" does). True and closed when stored; false with
    // the reason shown and the dialog still open.
    bool apply();

    QLineEdit *IdEdit = nullptr;
    QLineEdit *NameEdit = nullptr;
    QComboBox *TypeCombo = nullptr;
    QLineEdit *SortEdit = nullptr;
    QLineEdit *ModelEdit = nullptr;
    QLineEdit *CreateEdit = nullptr;
    QLineEdit *ModifyEdit = nullptr;
    QLineEdit *ProjectEdit = nullptr;
    QCheckBox *RegionCheck = nullptr;
    QLineEdit *SubEntryName = nullptr;
    QLineEdit *SubEntryId = nullptr;
    QLineEdit *SubSectionName = nullptr;
    QLineEdit *SubSectionId = nullptr;
    QLineEdit *ChildSubSectionName = nullptr;
    QLineEdit *ChildSubSectionId = nullptr;
    QPlainTextEdit *DataMemo = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

signals:
    // The node's row and record were changed (name or kind).
    void nodeChanged(int id, int nodeType, const QString &name);

private:
    db::Connection &connection() const;
    void load();
    void typeChosen();

    TNodeServer &mServer;
    QPointer<QTreeWidget> mTree;
    int mId;
    int mNodeType;
    bool mInLibrary;
    bool mAdministrator;
    bool mHasRow = false;
    QWidget *mLotFields = nullptr;
    QWidget *mProjectFields = nullptr;
    QTabWidget *mPages = nullptr;
};

} // namespace lumora
