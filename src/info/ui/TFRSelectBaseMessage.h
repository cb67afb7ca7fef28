#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPushButton;
class QTableWidget;

namespace lumora {

class ParticipantTable;
class TConfigConn;

namespace cell {
class TCell;
}

// The participant chooser "选择项目基本信息": one window for the whole run, without owner, at
// the left of the screen 100 pixels down, shown non-modal. It shows the subcontractors (mode 1)
// or trade crews (mode 2) of one discipline of the current project item as a grid the user edits;
// the last column marks the discipline's default row (at most one), drawn as a check box.
// "选取并退出" writes the selected row into the participant cells of that discipline on the
// current sheet of the table that asked (nothing when its document is read-only), then closes.
//
// The grid is stored (ParticipantTable::store, one transaction) whenever the user's edits could
// otherwise be lost: before it is opened for another key, when it is closed or hidden, and before
// the project is saved, backed up or closed (storePending). A failed store keeps the grid and
// says so; closing by the user is then refused so the edits stay on screen.
//
// Opening it hides the windows registered with registerCompanionWindow (the term chooser and the
// date window of the table editor), which share its place on the screen.
class TFRSelectBaseMessage : public QWidget
{
    Q_OBJECT

public:
    explicit TFRSelectBaseMessage(TConfigConn &connections, QWidget *parent = nullptr);
    ~TFRSelectBaseMessage() override;

    // The window of the running program: nullptr until first opened; instance() creates it.
    static TFRSelectBaseMessage *existing();
    static TFRSelectBaseMessage &instance();

    // Opens the chooser for a cell's key: the subcontractor chooser applies when "分包" stands in
    // the key after its first character, the crew chooser when "施工班组长" or "专业工长" does.
    // `cell` is the table that asked (may be null: nothing is written then); `cellOwner`, when
    // given, is an object that lives exactly as long as `cell`, so that a table closed meanwhile
    // is never written. False when the key does not apply or no project is open.
    static bool OpenSubcontractorChooser(const QString &key, cell::TCell *cell, QObject *cellOwner = nullptr);
    static bool OpenCrewChooser(const QString &key, cell::TCell *cell, QObject *cellOwner = nullptr);

    // Stores the program's chooser when it holds edits: called before the project is saved,
    // backed up or closed. False (after saying why) when the store failed; the command should
    // then stop.
    static bool storePending();
    // The project was closed or another one opened: the chooser (stored before) is hidden and
    // forgets its list and table, so that nothing of one project is stored into another.
    static void forgetProject();
    // A window hidden whenever the chooser opens (kept until it is destroyed).
    static void registerCompanionWindow(QWidget *window);

    // Opens this window in `mode` (1 subcontractors, 2 crews) for `key`'s discipline.
    bool open(int mode, const QString &key, cell::TCell *cell, QObject *cellOwner = nullptr);
    // Stores the grid when it was changed; false (with the message shown) on failure.
    bool storeIfChanged();
    // "选取并退出".
    void chooseAndClose();
    // Clicking the mark column: the row becomes the only default.
    void markDefault(int row);
    void moveUp();
    void moveDown();
    void addRow();

    int Fworkmode = 1;
    QString tablename;
    QString ZYMC;
    int Fpjid = 0;
    QString SelectedString;
    bool isModified() const { return mModified; }
    // The grid as rows of texts (ID, data columns, mark).
    QList<QStringList> gridRows() const;
    // The table the chooser writes into; null when none or it went away.
    cell::TCell *Cell1() const;

    QTableWidget *StringGrid1 = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *chooseButton = nullptr;
    QPushButton *quitButton = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool storeGrid(QString *error);
    void loadGrid(const QList<QStringList> &rows);
    void setRow(int row, const QStringList &values);
    void updateButtons();
    void swapRows(int a, int b);

    std::unique_ptr<ParticipantTable> mTable;
    cell::TCell *mCell = nullptr;
    QPointer<QObject> mCellOwner;
    bool mHasOwner = false;
    quint64 mCellGeneration = 0;
    bool mModified = false;
    bool mBound = false;
    bool mFilling = false;
};

} // namespace lumora
