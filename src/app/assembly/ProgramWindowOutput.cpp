// ProgramWindow: overlay printing and the sheet import and export items of the main window.
#include "app/assembly/ProgramWindow.h"

#include "base/TDirServer.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "output/ui/TFRprintf.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QMenu>

namespace lumora {

void ProgramWindow::wireOutputCommands(TDirServer &dirs)
{
    TMainForm *window = mMainForm.get();
    TTreeView1Form *tree = mTree;
    TNodeServer *files = mFiles.get();
    tree->sheetFileFolder = dirs.UserPath();

    // "表格套打...": the one print dialog, kept for the window's lifetime; it acts on the table
    // the editor shows at each of its actions.
    if (QAction *overlay = window->action(QStringLiteral("Print_HidePrint"))) {
        const QString userPath = dirs.UserPath();
        QObject::connect(overlay, &QAction::triggered, window, [this, window, tree, userPath] {
            if (!mPrintDialog) {
                mPrintDialog = new TFRprintf(window);
                mPrintDialog->userDirectory = userPath;
                mPrintDialog->tableSource = [tree]() -> cell::CellView * {
                    TGrid &grid = tree->Grid_Frame();
                    TGridForm *form = grid.gridForm();
                    if (!form || form->activePageIndex() != TGridForm::Cell_TabSheet
                        || grid.ID() == -1 || grid.Unreadable())
                        return nullptr;
                    return grid.GetCellView();
                };
            }
            mPrintDialog->showForTable();
        });
    }

    // "批量打印勾选的..." at the end of the project menu.
    if (QMenu *project = tree->ProjectMenu()) {
        auto *batch = new QAction(QStringLiteral("批量打印勾选的..."), project);
        batch->setObjectName(QStringLiteral("SelectPrint"));
        batch->setStatusTip(QStringLiteral("打印已勾选的节点,本命令不支持外部链接文档"));
        batch->setToolTip(batch->statusTip());
        project->addSeparator();
        project->addAction(batch);
        QObject::connect(batch, &QAction::triggered, tree, &TTreeView1Form::SelectPrint);
    }

    // The import and export items: imports while an editable table is shown, exports always
    // (they say so when no table is shown); "导出资料......" joins the export menu.
    auto *saveAs = new QAction(QStringLiteral("导出资料......"), window);
    saveAs->setObjectName(QStringLiteral("File_ExportSaveAs"));
    if (QMenu *exports = window->menu(QStringLiteral("导出...")))
        exports->addAction(saveAs);
    const struct {
        QAction *action;
        bool (TTreeView1Form::*run)();
    } commands[] = {
        {window->action(QStringLiteral("File_ImportExcel")), &TTreeView1Form::File_ImprotToSheet_xls},
        {window->action(QStringLiteral("File_ImportCellFile")), &TTreeView1Form::File_ImprotToSheet_cLL},
        {window->action(QStringLiteral("File_ExportExcel")), &TTreeView1Form::File_ExportSheetTo_XLS},
        {window->action(QStringLiteral("File_ExportPdf")), &TTreeView1Form::File_ExportSheetTo_PDF},
        {window->action(QStringLiteral("File_ExportJpg")), &TTreeView1Form::File_ExportSheetTo_JPG},
        {window->action(QStringLiteral("File_ExportCellFile")), &TTreeView1Form::File_ExportSheetTo_CLL},
        {saveAs, &TTreeView1Form::File_ExportSaveAs},
    };
    for (const auto &command : commands) {
        if (!command.action)
            continue;
        const auto run = command.run;
        QObject::connect(command.action, &QAction::triggered, window, [tree, run] { (tree->*run)(); });
        command.action->setEnabled(true);
    }
    QAction *importXls = window->action(QStringLiteral("File_ImportExcel"));
    QAction *importClt = window->action(QStringLiteral("File_ImportCellFile"));
    QAction *overlay = window->action(QStringLiteral("Print_HidePrint"));
    // States follow the editor: checked before the menus open (the page and the read-only state
    // change with the table shown) and when a project opens or closes.
    const auto update = [tree, files, importXls, importClt, overlay, saveAs] {
        const bool import = tree->canImportToSheet();
        if (importXls)
            importXls->setEnabled(import);
        if (importClt)
            importClt->setEnabled(import);
        TGridForm *form = tree->Grid_Frame().gridForm();
        const int page = form ? form->activePageIndex() : -1;
        if (overlay)
            overlay->setEnabled(files->isProjectOpen() && page == TGridForm::Cell_TabSheet);
        saveAs->setEnabled(page == TGridForm::Cell_TabSheet
                           || page == TGridForm::WebBrowser_TabSheet);
    };
    update();
    for (const QString &name : {QStringLiteral("导入..."), QStringLiteral("导出..."),
                                QStringLiteral("文件(&F)")}) {
        if (QMenu *menu = window->menu(name))
            QObject::connect(menu, &QMenu::aboutToShow, window, update);
    }
    for (QMenu *menu : window->findChildren<QMenu *>())
        if (menu->actions().contains(overlay))
            QObject::connect(menu, &QMenu::aboutToShow, window, update);
    QObject::connect(window, &TMainForm::projectOpened, window, update);
    QObject::connect(window, &TMainForm::projectClosed, window, update);

    // The volume window: "电子组卷(&V)..." on the project, "模板库组卷设置..." on the template
    // library; each tells the user when no project is open.
    const struct {
        const char *name;
        void (TTreeView1Form::*run)();
    } volumes[] = {
        {"File_SaveAsVolume", &TTreeView1Form::File_SaveAsVolume},
        {"File_VolumeStep", &TTreeView1Form::File_VolumeStep},
    };
    for (const auto &command : volumes) {
        QAction *action = window->action(QString::fromLatin1(command.name));
        if (!action)
            continue;
        const auto run = command.run;
        QObject::connect(action, &QAction::triggered, window, [tree, run] { (tree->*run)(); });
        action->setEnabled(true);
    }
}

} // namespace lumora
