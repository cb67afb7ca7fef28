#pragma once

#include "info/ui/TStringEditLink.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

class PJMessageTable;
class TConfigConn;

// The information and terms dialog ("工程资料管理"): in mode 0 the information rows of the
// current project item, in mode 2 the common terms (the tabs "工程信息" and "常用术语" switch).
// The tree TV1 shows the rows, the memo Memo1 the selected row's value, the output box Edit1 the
// line the user picks; "确定(&S)" closes with that line as outstr.
//
// What the user changes in the memo is written to the row when another row is selected, the mode
// changes or the dialog closes; a failed write is reported and the selection stays, so the text
// is not lost. Names (edited in place, TStringEditLink), new terms and deletions are kept as
// pending changes of the tree rows and written in one transaction when the mode changes or the
// dialog closes; when that fails the message is shown and the dialog stays as it is. A deleted row
// goes with everything below it. In mode 0 a name is stored as a full name (the parent's name
// followed by the typed one), as lookups expect.
//
// For editing a key's values (the term chooser's "编辑"): editKey() opens the dialog on the key's
// row, with "关闭并退出" and without the put-into-table command.
class TPJMessageForm : public QDialog
{
    Q_OBJECT

public:
    // `pjid`: the project item of mode 0.
    TPJMessageForm(TConfigConn &connections, int mode, int pjid, QWidget *parent = nullptr);
    ~TPJMessageForm() override;

    // Opens the dialog modally in `mode` on the program's connections and the current project
    // item; the chosen text (outstr) after "确定(&S)", empty otherwise. `itemName`, when given,
    // gets the full name of the row the text was taken from (empty when cancelled).
    static QString chooseText(int mode, QWidget *parent = nullptr, QString *itemName = nullptr);
    // Opens the dialog modally in `mode` on the row named `key` (full name, ASCII case ignored)
    // for editing its values; nothing to put into a table.
    static void editKey(int mode, const QString &key, QWidget *parent = nullptr);

    int Workmode() const { return mMode; }
    // Switches the mode (also by the tabs): the memo and the pending changes are written first;
    // false (nothing switched) when that failed.
    bool setWorkmode(int mode);
    // Selects and focuses the row named `key`; false when the mode has none.
    bool findKey(const QString &key);
    // The dialog as the term chooser's "编辑" shows it.
    void setEditingOnly(bool on);

    // The commands.
    void addNode();
    void deleteNode();
    void editNode();
    // Writes the memo and the pending changes; false (after the message) when anything failed.
    bool writeChanges();

    QString outstr;
    QTreeWidget *TV1 = nullptr;
    QTabBar *tabs = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QAction *addAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *editAction = nullptr;
    QAction *okAction = nullptr;
    QAction *quitAction = nullptr;
    // The put-into-table button ("确定(&S)"), hidden in the editing use.
    QToolButton *okButton = nullptr;
    TStringEditLink *editLink() const { return mEditLink; }

    // Item data roles of TV1's rows.
    enum Role { RowIdRole = Qt::UserRole + 1, IdRole, NodeTypeRole, FullNameRole, ModiftRole };

public slots:
    void done(int result) override;

private:
    void load();
    bool writeMemo();
    bool applyPending();
    void rowChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void caretMoved();
    bool acceptName(QTreeWidgetItem *item, const QString &text);
    void updateCommands();
    void focusMoved(QWidget *now);
    QString parentFullName(const QTreeWidgetItem *item) const;

    TConfigConn &mConnections;
    std::unique_ptr<PJMessageTable> mTable;
    int mMode = 0;
    int mPjid = 0;
    QTreeWidgetItem *mShown = nullptr; // the row whose value the memo shows
    bool mMemoChanged = false;
    bool mFilling = false;
    bool mTreeActive = true;
    bool mEditingOnly = false;
    QPointer<TStringEditLink> mEditLink;
    QLabel *mValueCaption = nullptr;
};

} // namespace lumora
