#pragma once

// The program's window put together as the program does, on a scratch installation holding
// the installed library and project template; the message recorder answers the dialogs.
#include "app/assembly/ProgramWindow.h"

#include "platform/MessageRecorder.h"
#include "base/TDirServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace lumora {

namespace cell {
class CellView;
}

class TGrid;
class TTreeView1Form;

namespace test {

// The first item of `tree` whose caption is `caption`, or null.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &caption);

class ProgramFixture : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    TTreeView1Form &tree();
    TGrid &grid();

    // Types `text` into the cell (col, row) of the shown table through the grid widget, then
    // Enter.
    void typeInto(int col, int row, const QString &text);
    // Sends `text` as key presses (as an input method hands it over) to `target`.
    static void typeText(QWidget *target, const QString &text);
    // The grid widget of the shown table, and a command of the table editor's toolbars.
    cell::CellView *view();
    QAction *gridAction(const char *name);
    // A left-button drag over the grid from one cell's centre to another's.
    void dragCells(int col1, int row1, int col2, int row2);
    // Shows another node of the project tree and the table again: the table is read anew.
    void showAgain(QTreeWidgetItem *table);
    // A new project with the formwork lot added from the library under `name`, shown.
    void newProjectWithFormworkLot(const QString &name = QStringLiteral("3层顶板模板安装"));
    // Shows `caption` of the template tree (true when found).
    bool showTemplate(const QString &caption);
    // Shows the node `id` of the project tree; false when it is not there or its table is not
    // the one shown.
    bool showNode(int id);
    // The first empty plain cell of the shown table's current sheet (no definition, not
    // read-only, not inside a merge, no formula), below the label row and column; false when it
    // has none.
    bool freeCell(int *sheet, int *col, int *row);

    TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<ProgramWindow> program;
    QString nextName;
    // The program's engineering-dialog step after a new project (taken out of the window).
    std::function<void()> askEngineeringInformation;
};

} // namespace test
} // namespace lumora
