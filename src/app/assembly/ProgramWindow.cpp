#include "app/assembly/ProgramWindow.h"
#include "app/assembly/TableDocumentLoader.h"

#include "editor/ui/TGrid.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "info/ui/TFR_PJBAseMess.h"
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
    wireInformationCommands(dirs);
    wireOutputCommands(dirs);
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

// "工程基本信息..." in the File menu and the toolbar's "工程信息" open the information dialog on
// the current project item, while a project is open; the current item is reset on open and close.
void ProgramWindow::wireInformationCommands(TDirServer &dirs)
{
    TNodeServer *files = mFiles.get();
    TConfigConn::instance().setTemplateConnectionSource([files] { return &files->TemplateFileConn; });
    mInfo = std::make_unique<TInfoServer>(TConfigConn::instance());
    TMainForm *window = mMainForm.get();
    TInfoServer *info = mInfo.get();
    const auto open = [window, files, info, &dirs] {
        if (!files->isProjectOpen())
            return;
        TFR_PJBAseMess dialog(*info, window->appIni().SuperMan, dirs.UserPath(), window);
        dialog.setPJID(TInfoServer::currentItem());
        dialog.exec();
    };
    auto *baseInfo = new QAction(QStringLiteral("工程基本信息..."), window);
    baseInfo->setObjectName(QStringLiteral("File_ProjectBaseMessage"));
    QList<QAction *> actions{baseInfo};
    if (QMenu *file = window->menu(QStringLiteral("文件(&F)"))) {
        QAction *close = window->action(QStringLiteral("File_CloseProject"));
        const QList<QAction *> items = file->actions();
        const qsizetype at = items.indexOf(close);
        file->insertAction(at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr, baseInfo);
    }
    // The toolbar's "工程信息" is the main window's own button: it calls this hook and follows
    // "a project is open" once the hook is set.
    window->projectInformation = open;
    window->updateCommandStates();
    for (QAction *action : std::as_const(actions)) {
        QObject::connect(action, &QAction::triggered, window, open);
        action->setEnabled(files->isProjectOpen());
    }
    const auto enable = [actions](bool on) {
        for (QAction *action : actions)
            action->setEnabled(on);
    };
    // The current project item follows the project: the item of the tree's first node when one
    // opens (the tree loads without telling anyone), none after it closes.
    QObject::connect(window, &TMainForm::projectOpened, window, [enable, window, info] {
        window->appIni().CURPJID = info->firstProjectItem();
        enable(true);
    });
    QObject::connect(window, &TMainForm::projectClosed, window, [enable, window] {
        window->appIni().CURPJID = 0;
        enable(false);
    });
}

ProgramWindow::~ProgramWindow()
{
    // The windows go before the store they use.
    TConfigConn::instance().setTemplateConnectionSource({});
    mMainForm.reset();
    mRecentTables.reset();
}

} // namespace lumora
