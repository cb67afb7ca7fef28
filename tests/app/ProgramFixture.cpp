/*
 * Builds a scratch installation in a temporary folder, brings up the program's main window on it,
 * and gives tests helpers that drive that window. SetUp copies the project module and template
 * database from the staged tree, registers the folder server program-wide, and builds the window
 * with its own ini file. It then swaps the window's dialog hooks so that name prompts are answered
 * from nextName instead of modal dialogs. The helpers send synthetic key and mouse events and
 * select tree items, pumping events so that a selection change takes effect before they return.
 * TearDown destroys the window before it unregisters the folder server.
 */
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "base/TAppIni.h"
#include "store/ui/TTreeNode.h"
#include "shell/ui/TMainForm.h"
#include "numbering/ui/TFROnlyFileGetSerialNumber.h"
#include "tree/ui/TTreeView1Form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora::test {

// The iterator walks every item depth-first, nested children included. Only column 0 is compared,
// and the first match wins.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption)
            return *it;
    return nullptr;
}

void ProgramFixture::SetUp()
{
    // A scratch installation: the program's folder with the project template, and the
    // installed default library.
    QDir root(tmp.path());
    root.mkpath(QStringLiteral("support"));
    root.mkpath(QStringLiteral("Template/GB50300-2013"));
    root.mkpath(QStringLiteral("TEMP"));
    root.mkpath(QStringLiteral("User"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/support/projectmodule.psm"),
                            root.filePath(QStringLiteral("support/projectmodule.psm"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"),
                            root.filePath(QStringLiteral("Template/GB50300-2013/core1.mdb"))));
    QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/support/daytip.dll"), root.filePath(QStringLiteral("support/daytip.dll")));
    dirs = std::make_unique<TDirServer>(root.filePath(QStringLiteral("support")));
    // As the program does: the folders are known program-wide (the print path asks them).
    TDirServer::setInstance(dirs.get());
    program = std::make_unique<ProgramWindow>(
        *dirs, std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1280, dirs->SysPath()),
        nullptr);
    program->mainForm().resize(1200, 800);
    program->mainForm().show();
    // A new project asks for its engineering information in a modal dialog; tests that walk
    // that dialog put the program's hook back.
    askEngineeringInformation = std::exchange(program->mainForm().askEngineeringInformation, {});
    // This always confirms. An empty nextName keeps the text that was proposed.
    tree().askName = [this](const QString &, const QString &, QString &text) {
        if (!nextName.isEmpty())
            text = nextName;
        return true;
    };
    // The new-table dialog takes its name from the name hook, the rest as it stands.
    tree().askNewTable = [this](TFROnlyFileGetSerialNumber &dialog) {
        QString name = dialog.Nodecaption();
        if (!tree().askName || !tree().askName(QString(), QString(), name))
            return false;
        dialog.setNodecaption(name);
        dialog.confirm();
        return dialog.result() == QDialog::Accepted;
    };
}

void ProgramFixture::TearDown()
{
    program.reset();
    // The instance is cleared only when it still points at this fixture's folders.
    if (TDirServer::instance() == dirs.get())
        TDirServer::setInstance(nullptr);
}

TTreeView1Form &ProgramFixture::tree()
{
    return program->tree();
}

TGrid &ProgramFixture::grid()
{
    return tree().Grid_Frame();
}

void ProgramFixture::typeText(QWidget *target, const QString &text)
{
    for (const QChar ch : text) {
        // Focus is looked up again for each character, because a key can move it to another
        // widget.
        QWidget *to = target ? target : QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(to, &release);
    }
}

void ProgramFixture::typeInto(int col, int row, const QString &text)
{
    cell::CellView *view = grid().GetCellView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // The view has the focus before the move, so the first key press reaches the grid.
    grid().GetCell()->MoveToCell(col, row);
    // Key events carry the text as an input method would hand it over (not only ASCII).
    // The first key opens the cell's editor, which takes the focus and the rest.
    for (const QChar ch : text) {
        // After the first key the cell editor holds the focus and receives the remaining
        // characters.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
    }
    // Return commits the edit. processEvents then runs any work that commit queued.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Return);
    QApplication::processEvents();
}

void ProgramFixture::newProjectWithFormworkLot(const QString &name)
{
    program->mainForm().File_NewProject();
    QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    tree().TV1->setCurrentItem(formwork);
    // The name hook gives this name to the new-table dialog. nextName stays set after the call.
    nextName = name;
    tree().Tree_addFileByTemplateNode();
    QTreeWidgetItem *table = findItem(tree().TV3, name);
    ASSERT_NE(table, nullptr) << "the new table is not in the project tree";
    tree().TV3->setCurrentItem(table);
    QApplication::processEvents();
    // The freshly added table must open editable, or the tests that type into it would fail.
    ASSERT_FALSE(grid().SheetReadOnly());
}

cell::CellView *ProgramFixture::view()
{
    return grid().GetCellView();
}

QAction *ProgramFixture::gridAction(const char *name)
{
    return program->mainForm().findChild<QAction *>(QString::fromLatin1(name));
}

void ProgramFixture::dragCells(int col1, int row1, int col2, int row2)
{
    QWidget *vp = view()->viewport();
    const QPoint from = view()->cellRectInViewport(col1, row1).center();
    const QPoint to = view()->cellRectInViewport(col2, row2).center();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    // No button causes the move, but the left button is reported as held, as it is during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), vp->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
}

void ProgramFixture::showAgain(QTreeWidgetItem *table)
{
    // Selecting the first top-level item first turns the reselection of the table into a real
    // change, so the table is read again.
    tree().TV3->setCurrentItem(tree().TV3->topLevelItem(0));
    QApplication::processEvents();
    tree().TV3->setCurrentItem(table);
    QApplication::processEvents();
}

bool ProgramFixture::showTemplate(const QString &caption)
{
    QTreeWidgetItem *item = findItem(tree().TV1, caption);
    if (!item)
        return false;
    tree().TV1->setCurrentItem(item);
    QApplication::processEvents();
    return true;
}

bool ProgramFixture::showNode(int id)
{
    for (QTreeWidgetItemIterator it(tree().TV3); *it; ++it) {
        const TNodeData *d = TTreeNode::dataOf(*it);
        if (d && d->id == id) {
            tree().TV3->setCurrentItem(*it);
            QApplication::processEvents();
            // A match in the tree is not enough: the result is true only when the grid now shows
            // that node's table.
            return grid().ID() == id;
        }
    }
    return false;
}

bool ProgramFixture::freeCell(int *sheet, int *col, int *row)
{
    const cell::TCell *c = grid().GetCell();
    if (!c)
        return false;
    const int s = c->GetCurSheet();
    // Rows and columns 0 and 1 are skipped. The scan goes row by row from (2,2), so on a 10x10
    // sheet (3,2) is tried before (2,3).
    for (int r = 2; r < c->GetRows(s); ++r) {
        for (int k = 2; k < c->GetCols(s); ++k) {
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            // A cell is rejected if it is inside a merge, has input kind 5, or carries a note,
            // text or a formula.
            if (c->GetMergeRange(k, r, s, c1, r1, c2, r2) != 0 || c->GetCellInput(k, r, s) == 5
                || !c->GetCellNote(k, r, s).isEmpty() || !c->GetCellString(k, r, s).isEmpty()
                || !c->GetFormula(k, r, s).isEmpty())
                continue;
            *sheet = s;
            *col = k;
            *row = r;
            return true;
        }
    }
    return false;
}

} // namespace lumora::test
