#include "app/assembly/ProgramWindow.h"
#include "app/assembly/TableDocumentLoader.h"

#include "editor/EditPipeline.h"
#include "editor/ui/EditorHooks.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "editor/ui/TSpecialCharForm.h"
#include "base/TAppIni.h"
#include "cell/view/CellView.h"
#include "numbering/TAxisServer.h"
#include "base/TDirServer.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "info/ui/TEngineeringInfoFrom.h"
#include "info/ui/TFRSelectBaseMessage.h"
#include "info/ui/TFR_ARTICLE.h"
#include "info/ui/TPJMessageForm.h"
#include "info/ui/TFR_PJBAseMess.h"
#include "lots/LotHooks.h"
#include "lots/TableVariables.h"
#include "lots/ui/TFRJYPPCSetVar.h"
#include "numbering/ui/SymbolPickerHook.h"
#include "numbering/ui/TFRBuWei.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TNearGridS.h"
#include "store/ui/TemplateMenu.h"
#include "store/server/ProjectChangeWatcher.h"
#include "tree/ui/ProjectImportCommand.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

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
    wireLotCommands();
    wireEditorHooks();
    // Positions: the toolbar's "部位" opens the positions dialog of the open project; long tree
    // commands show their progress on the main window's bar.
    {
        TNodeServer *files = mFiles.get();
        window->SetBuWei = [files, window] {
            if (!files->isProjectOpen())
                return;
            TFRBuWei dialog(files->PJFileConn, window);
            dialog.exec();
        };
        // The region command works on the library the tree has connected.
        window->templateLibrary = [files] { return &files->TemplateFileConn; };
        window->updateCommandStates();
        mTree->progress = [window](int done, int total) { window->showProgress(done, total); };
        mTree->stoppableProgress = [window](int done, int total) {
            return window->stoppableProgress(done, total);
        };
        // Taking a server project home ("另存为...") shows its rows on the same bar.
        files->setTransferProgress([window](qint64 done, qint64 total) {
            return window->stoppableTransfer(done, total);
        });
        // A batch run greys the project commands and keeps its dialog's pause button live.
        mTree->batchRunning = [window](bool running) { window->setBatchRunning(running); };
        mTree->holdExceptions = [window](const QList<QWidget *> &widgets) { window->setHoldExceptions(widgets); };
    }
    wireOutputCommands(dirs);
    wireImportCommand(dirs, prompt);
    wireCleanupCommand();
    wireServerProject();
    wireServerCommands();
    // The table editor's menus ("编辑", "视图", "格式" and the hidden "公式", "表页") stand in
    // the main window's menu bar, before "窗口(&W)", while the editor shows its table page.
    {
        TGridForm *form = mTree->Grid_Frame().GetGridForm();
        QMenuBar *bar = mMainForm->menuBar();
        QMenu *windowMenu = mMainForm->menu(QStringLiteral("窗口(&W)"));
        const QList<QMenu *> menus = form->MainMenuCell();
        const auto place = [bar, windowMenu, menus](int page) {
            const bool show = page == TGridForm::Cell_TabSheet;
            for (QMenu *menu : menus) {
                const bool placed = bar->actions().contains(menu->menuAction());
                if (show && !placed)
                    bar->insertAction(windowMenu ? windowMenu->menuAction() : nullptr, menu->menuAction());
                else if (!show && placed)
                    bar->removeAction(menu->menuAction());
            }
        };
        QObject::connect(form, &TGridForm::pageChanged, bar, place);
        place(form->activePageIndex());
    }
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
    TTreeView1Form *tree = mTree;
    const auto open = [window, files, info, tree, &dirs] {
        if (!files->isProjectOpen())
            return;
        TFR_PJBAseMess dialog(*info, window->appIni().SuperMan, dirs.UserPath(), window);
        dialog.setPJID(TInfoServer::currentItem());
        // "刷新到已填表格" brings the information into the tables filled earlier.
        dialog.refreshButton->setEnabled(true);
        QObject::connect(dialog.refreshButton, &QPushButton::clicked, &dialog, [tree] {
            tree->File_Updata_ProjectBaseMessage();
        });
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
        TFRSelectBaseMessage::forgetProject();
        enable(true);
    });
    QObject::connect(window, &TMainForm::projectClosed, window, [enable, window] {
        window->appIni().CURPJID = 0;
        TFRSelectBaseMessage::forgetProject();
        enable(false);
    });
    wireParticipantCommands();
}

// After a new project opened, the engineering dialog asks for the nine facts of its current
// item. The participant chooser's edits are stored before the project is saved, backed up or
// closed, together with the table being edited.
void ProgramWindow::wireParticipantCommands()
{
    TMainForm *window = mMainForm.get();
    TInfoServer *info = mInfo.get();
    window->askEngineeringInformation = [window, info] {
        // The after-open step runs before the window announces the open project.
        window->appIni().CURPJID = info->firstProjectItem();
        TEngineeringInfoFrom dialog(*info, TInfoServer::currentItem(), window);
        dialog.exec();
    };
    std::function<bool()> tableCommitter = window->pendingEditCommitter;
    window->pendingEditCommitter = [tableCommitter] {
        return TFRSelectBaseMessage::storePending() && (!tableCommitter || tableCommitter());
    };
}

// Inspection lots: the variables dialog answers the lots' question for missing deviation
// variables; the request form and "刷新统计" of the tree window are offered in the File menu too.
void ProgramWindow::wireLotCommands()
{
    TMainForm *window = mMainForm.get();
    lots::variableAsker() = [window](cell::TCell &cell, int sheet) {
        return lots::TFRJYPPCSetVar::ask(cell, sheet, window);
    };
    if (QMenu *file = window->menu(QStringLiteral("文件(&F)"))) {
        QAction *before = window->action(QStringLiteral("File_CloseProject"));
        const QList<QAction *> items = file->actions();
        const qsizetype at = items.indexOf(before);
        QAction *place = at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr;
        for (const char *name : {"JianYuanPBaoYiandan", "FenBuFenXiangTotal"})
            if (QAction *a = mTree->action(QString::fromLatin1(name)))
                file->insertAction(place, a);
    }
}

// The table editor reaches the information windows and the lot calculations through hooks,
// since it sits below neither: participant choosers bound to the editor's table, the clause
// viewer, the information dialog for choosing and editing terms, and the single-value evaluation
// and after-edit calculations of the edit pipeline.
void ProgramWindow::wireEditorHooks()
{
    TInfoServer *info = mInfo.get();
    EditorHooks &hooks = editorHooks();
    hooks.openSubcontractorChooser = [](const QString &key, TGridForm *form) {
        return TFRSelectBaseMessage::OpenSubcontractorChooser(key, form->cell(), form);
    };
    hooks.openCrewChooser = [](const QString &key, TGridForm *form) {
        return TFRSelectBaseMessage::OpenCrewChooser(key, form->cell(), form);
    };
    hooks.hideParticipantChooser = [] {
        if (TFRSelectBaseMessage *chooser = TFRSelectBaseMessage::existing())
            chooser->hide();
    };
    hooks.registerChooserWindow = [](QWidget *window) { TFRSelectBaseMessage::registerCompanionWindow(window); };
    hooks.showClause = [info](const QString &key, QWidget *parent) { TFR_ARTICLE::ShowClause(*info, key, parent); };
    hooks.pickProjectInformation = [](QWidget *parent, QString *itemName) {
        return TPJMessageForm::chooseText(0, parent, itemName);
    };
    hooks.editTerm = [info](QWidget *parent, const QString &key, QStringList *lines) {
        // The key is edited where it lives: the common terms first, then the current item's
        // project information.
        const int pjid = TInfoServer::currentItem();
        int mode = -1;
        if (info->FindInfoValue(QStringLiteral("2"), key, pjid, lines))
            mode = 2;
        else if (info->FindInfoValue(QStringLiteral("0"), key, pjid, lines))
            mode = 0;
        if (mode < 0)
            return false;
        TPJMessageForm::editKey(mode, key, parent);
        info->FindInfoValue(mode == 2 ? QStringLiteral("2") : QStringLiteral("0"), key, pjid, lines);
        return true;
    };
    // The name and new-table dialogs' "特殊字" button opens the editor's special-character window.
    specialCharacterPicker() = [](QWidget *parent) { return TSpecialCharForm::pick(parent); };
    EditPipelineHooks &pipeline = editPipelineHooks();
    pipeline.evaluateValue = lots::lotsEvaluateValue;
    pipeline.afterEdit = lots::lotsAfterEdit;
    // Copied text leaves with the symbol font's private-use glyphs as their tokens ("[1/A]").
    cell::CellView::clipboardTextFilter = [](const QString &text) {
        return TAxisServer::instance().privateToPlainText(text);
    };
}

ProgramWindow::~ProgramWindow()
{
    editorHooks() = EditorHooks();
    specialCharacterPicker() = nullptr;
    editPipelineHooks() = EditPipelineHooks();
    cell::CellView::clipboardTextFilter = nullptr;
    // The windows go before the store they use.
    TConfigConn::instance().setTemplateConnectionSource({});
    lots::variableAsker() = nullptr;
    mMainForm.reset();
    mRecentTables.reset();
}

} // namespace lumora
