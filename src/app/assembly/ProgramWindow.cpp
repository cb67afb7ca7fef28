#include "app/assembly/ProgramWindow.h"
#include "app/assembly/TableDocumentLoader.h"

#include "editor/ui/TGrid.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TNearGridS.h"
#include "store/ui/TemplateMenu.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QLayout>
#include <QMenu>

#include <functional>

namespace lumora {

ProgramWindow::ProgramWindow(TDirServer &dirs, std::unique_ptr<TAppIni> ini, PasswordPrompt *prompt)
    : mFiles(std::make_unique<TNodeServer>(dirs, prompt))
{
    // A working copy left by a crash is offered back only when its tables load.
    mFiles->setDocumentValidator(loadsAsTable);
    const int workingLibrary = ini->WorkingMode;
    mMainForm = std::make_unique<TMainForm>(dirs, std::move(ini), mFiles.get());
    mRecentTables = std::make_unique<TNearGridS>(&mFiles->PJFileConn);
    mRecentTables->setParentMenu(mMainForm->menu(QStringLiteral("重新打开表格")));
    mFiles->setNearGridS(mRecentTables.get());

    // The document tree window on the left, the table editor it drives on the right. The tree
    // follows the project: loaded when one opens, emptied when it closes, and the open table is
    // stored before every save, backup and close.
    mTree = new TTreeView1Form(*mFiles, mMainForm->Panel1());
    mMainForm->Panel1()->layout()->addWidget(mTree);
    mTree->Grid_Frame().setHost(mMainForm->Panel2());
    TMainForm *window = mMainForm.get();
    TTreeView1Form *tree = mTree;
    mTree->statusText = [window](int panel, const QString &text) { window->setStatusText(panel, text); };
    mMainForm->pendingEditCommitter = [tree] { return tree->FinishAndSaveEdit(); };
    mMainForm->addFromTemplate = [tree] {
        QAction *add = tree->action(QStringLiteral("Tree_addFileByTemplateNode"));
        if (add && add->isEnabled())
            add->trigger();
    };
    QObject::connect(window, &TMainForm::projectOpened, tree,
                     [tree, window] { tree->setWorkingTemplate(window->appIni().WorkingMode); });
    QObject::connect(window, &TMainForm::projectClosed, tree, &TTreeView1Form::projectClosed);
    wirePrintCommands();
    if (QMenu *libraries = mMainForm->menu(QStringLiteral("模板库(&T)"))) {
        fillTemplateMenu(libraries, mFiles->TemplateFileInfo(), workingLibrary);
        mTree->setSYSTemplateMenuItem(libraries);
        libraries->setEnabled(true);
    }
}

// The print menu acts on whatever the editor shows: page set-up, print and preview go to the
// visible page, the fit commands to the table. They are offered while a project is open.
void ProgramWindow::wirePrintCommands()
{
    TGrid &grid = mTree->Grid_Frame();
    const struct {
        const char *name;
        std::function<void()> run;
    } commands[] = {
        {"Print_PageStup", [&grid] { grid.PageSetup(-1); }},
        {"Print_Preview", [&grid] { grid.Print(-1); }},
        {"Print_Preview2", [&grid] { grid.Preview(-1); }},
        {"FitPageVertical", [&grid] { grid.FitllPageWidth(0); }},
        {"FitPageHorizontal", [&grid] { grid.FitllPageWidth(1); }},
        {"FitllPageWidth", [&grid] { grid.FitllPageWidth(3); }},
    };
    QList<QAction *> actions;
    for (const auto &command : commands) {
        QAction *action = mMainForm->action(QString::fromLatin1(command.name));
        if (!action)
            continue;
        QObject::connect(action, &QAction::triggered, mMainForm.get(), command.run);
        actions << action;
    }
    const auto enable = [actions](bool on) {
        for (QAction *action : actions)
            action->setEnabled(on);
    };
    QObject::connect(mMainForm.get(), &TMainForm::projectOpened, mMainForm.get(), [enable] { enable(true); });
    QObject::connect(mMainForm.get(), &TMainForm::projectClosed, mMainForm.get(), [enable] { enable(false); });
}

ProgramWindow::~ProgramWindow()
{
    // The windows go before the store they use.
    mMainForm.reset();
    mRecentTables.reset();
}

} // namespace lumora
