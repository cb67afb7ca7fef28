#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

class TInfoServer;

// The per-project-item information dialog "工程基本信息": the project items on the left (the
// default set "工程项目1" and every project item of the project), the information rows of the
// selected item on the right with their names (without the parent's name) and values.
//
// Every change goes through the information service and is written at once: a value typed into
// a row without children, and in template-administrator mode names, new child rows ("增加下级")
// and deletions (a row with everything below it). A one-line editor shows a value's first line;
// the alternatives below it are kept. An empty name is refused ("节点名不能为空"). "导入" and
// "导出" exchange the shown item's information as a .PML file. A failed write is reported and the
// typed text stays on screen.
class TFR_PJBAseMess : public QDialog
{
    Q_OBJECT

public:
    // `superMan`: template-administrator mode. `userPath`: the folder the file dialogs open in.
    TFR_PJBAseMess(TInfoServer &info, bool superMan, const QString &userPath, QWidget *parent = nullptr);

    // Selects the project item with that PJID (the default set when there is none) and shows its
    // information.
    void setPJID(int pjid);
    int PJID() const { return mPjid; }

    QTreeWidget *PJTV = nullptr;
    QTreeWidget *TV1 = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *quitButton = nullptr;
    QPushButton *refreshButton = nullptr;

    // Item data roles of TV1's rows.
    enum Role { RowIdRole = Qt::UserRole + 1, IdRole, FullNameRole, ValueRole };

    // Template-administrator commands on a row (the context menu calls them).
    void renameRow(QTreeWidgetItem *item);
    QTreeWidgetItem *addChildRow(QTreeWidgetItem *parent);
    void deleteRow(QTreeWidgetItem *item);
    // The file commands; `path` skips the file dialog.
    void importFile(const QString &path = QString());
    void exportFile(const QString &path = QString());

private:
    void loadItems();
    void showItem(int pjid);
    void rowChanged(QTreeWidgetItem *item, int column);
    void startEdit(QTreeWidgetItem *item, int column);
    void showMenu(const QPoint &pos);
    QString parentFullName(const QTreeWidgetItem *item) const;
    void paintRow(QTreeWidgetItem *item);

    TInfoServer &mInfo;
    bool mSuperMan = false;
    QString mUserPath;
    int mPjid = 0;
    bool mFilling = false;
};

} // namespace lumora
