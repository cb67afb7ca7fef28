#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;

namespace lumora {

class HelpBrowserWindow;
class ProjectFileService;
class TAppIni;
class TDirServer;
class TFRNearFile;
class TMru;

namespace db {
class Connection;
struct ServerAddress;
}

// The main window: menus, toolbar, six-panel status bar, the left panel that hosts the
// document tree window and the right panel that hosts the table editor. It keeps the title in
// step with the open project, runs the periodic backup while a project is open, and serves the
// window messages through which other windows show status texts, borrow the project
// connection and start a new table. Project commands are routed to the project file service;
// the window only reacts to their results.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kStatusPanels = 6;
    // Positions of the recent-projects list kept in the settings (the rest keep what was read).
    static constexpr int kRecentProjectsKept = 5;

    // `ini` is owned by the window and written back when the window is destroyed. `projects`
    // is not owned; nullptr means the program runs without a project store.
    TMainForm(TDirServer &dirs, std::unique_ptr<TAppIni> ini, ProjectFileService *projects,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // The last start-up step: with no argument the recent-projects dialog is shown, with
    // exactly one that file is opened as a project, with more nothing happens.
    void startUp(const QStringList &arguments);

    // Opens a project file; true on success. Failures are reported by the project service.
    // An entry of the recent-projects list naming a server project opens that project.
    bool OpenProject(const QString &fileName);
    // Opens project `projectId` on `server`; true on success. Like OpenProject it does not ask
    // about saving what is open (its callers do). Failures are reported by the project service,
    // and a project the service still holds stays open.
    bool OpenServerProject(const db::ServerAddress &server, const QString &projectId);

    // Commands.
    void File_NewProject();
    void File_OpenProject();
    void File_SaveProject();
    void File_SaveASProject();
    void File_CloseProject();
    // "打开服务器工程...": the server dialog, then the chosen project (TMainFormServer.cpp).
    void File_OpenServerProject();
    // "发布到服务器...": stores the open project, asks its password when it has one, and
    // uploads it as a new server project with a progress bar that can be stopped; offers to
    // open the server project at the end.
    void File_PublishToServer();
    void Windows_SetExtWindows();
    void N_Visb_FileBar();
    void System_SetSuPerMan();
    // 系统选项... (F5): the options window on the settings.
    void System_SystemOpting();
    // 地区特性设置: the region footer window on the working template library.
    void SetAreData();
    void reopenRecentProject(int position);
    // 文件清理: the clean-up of the images of every stored table (the `cleanUpFiles` hook), with
    // the periodic backup held until it ends.
    void RemovaRredImages();
    // 联机帮助: the user guide (Help/系统/index.html) in the program's own browser window.
    void File_Help();
    // The browser window of the guide and of text files; null until first shown.
    HelpBrowserWindow *helpWindow() const;
    // Enables the commands by what is open.
    void updateCommandStates();

    // The after-open step.
    void Timer1Timer();
    // The periodic backup.
    void Timer_BackPJFileTimer();

    // Shows `text` in status panel `panel`; other indices are ignored.
    void setStatusText(int panel, const QString &text);

    // Progress of a long command on ProgressBar1: done of total; total <= 0 hides the bar.
    void showProgress(int done, int total);
    // The same for a command the user may stop: the bar with the button "停止" beside it. Each
    // call lets the pending events run, and while the bar shows, user input reaches only the
    // stop button (Esc stops too), so nothing else can start meanwhile. Returns false once
    // the user asked to stop; total <= 0 ends the progress.
    bool stoppableProgress(int done, int total);
    // The same for a transfer of `total` rows, which may be more than an int holds.
    bool stoppableTransfer(qint64 done, qint64 total);
    QToolButton *ProgressStop() const { return mProgressStop; }
    // Widgets that keep taking clicks and keys while a stoppable command holds the input,
    // besides "停止": the stop or pause button of the window that runs the command. Replaces the
    // earlier list; a widget that is destroyed drops out by itself; an empty list leaves only
    // "停止" (and Esc) again.
    void setHoldExceptions(const QList<QWidget *> &widgets);
    // A job over the project's tables starts (true) or ends (false). Meanwhile the project
    // commands (new, open, save, close, imports, volumes, information, library switch, recent
    // lists) show greyed, whatever updateCommandStates() finds, and the window does not close;
    // at the end they come back as they were.
    void setBatchRunning(bool running);
    bool batchRunning() const { return mBatchRunning; }

    // Parts of the window, by the names the rest of the program uses.
    TAppIni &appIni() const { return *mIni; }
    TDirServer &dirs() const { return mDirs; }
    TMru *recentProjects() const { return mMru; }
    QAction *action(const QString &name) const { return mActions.value(name); }
    QMenu *menu(const QString &name) const { return mMenus.value(name); }
    QLabel *statusPanel(int panel) const;
    QProgressBar *ProgressBar1() const { return mProgressBar; }
    QWidget *Panel1() const { return mPanel1; }
    QWidget *Panel2() const { return mPanel2; }
    QToolBar *tlbMainToolBar() const { return mToolBar; }
    QTimer *Timer_BackPJFile() const { return mBackupTimer; }
    TFRNearFile *nearFileDialog() const { return mNearFile; }
    const QStringList &HelpFileNameS() const { return mHelpFiles; }

    bool FLoadingDate = false;
    bool WhileDoUpdateAre = false;

    // Stores the table being edited before the project is saved, backed up or closed; false
    // when it could not be stored (the command then stops). Unset: nothing is pending.
    std::function<bool()> pendingEditCommitter;
    // Adds the focused template to the project (the document tree's command); run on
    // MSG_ADD_FROM_TEMPLATE, which a double click on a read-only table posts. Unset: nothing.
    std::function<void()> addFromTemplate;
    // Shows the open project's information and participants (the toolbar's "工程信息"). Unset
    // until that window exists: the command then stays disabled; set, it is offered while a
    // project is open. Call updateCommandStates() after setting it.
    std::function<void()> projectInformation;
    // Asks for the engineering information of a project just created (the after-open step runs
    // it once after a new project opened). Unset: nothing is asked.
    std::function<void()> askEngineeringInformation;
    // Shows the positions dialog of the open project (SetBuWei, the toolbar's "部位"). Unset:
    // the command stays disabled; set, it is offered while a project is open. Call
    // updateCommandStates() after setting it.
    std::function<void()> SetBuWei;
    // Opens the project file clean-up window ("文件清理") on the open project. Unset: the command
    // stays disabled; set, it is offered while a project is open. Call updateCommandStates()
    // after setting it.
    std::function<void()> cleanUpFiles;
    // The working template library's connection, or null while none is connected. Unset: the
    // region command stays disabled.
    std::function<db::Connection *()> templateLibrary;

signals:
    // A project was opened (its trees can be loaded) or closed (they must be emptied).
    void projectOpened();
    void projectClosed();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Keeps user input away from everything but the stop button while a stoppable command runs.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BackupTimerPause;

    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createPanels();
    QAction *addAction(const char *name, const QString &caption, const QKeySequence &key = {});
    void buildHelpMenu();
    int fillHelpMenu(QMenu *menu, const QString &folder);
    void openHelpFile(int index);
    void openShellFile(const QString &path);
    void showPanels();
    QString scratchProjectFile() const;
    // The sample project the installation puts into the user folder.
    QString sampleProjectFile() const;
    void addRecentProject(const QString &file);
    // Opens a project with `open` (a file or a server project) and shows it; `fileName` names
    // it when there is no project store. After a failure the window is reset to no project,
    // unless `keepOpenProject` and the service still holds the project that was open.
    bool openAndShow(const QString &fileName, const std::function<bool()> &open, bool keepOpenProject = false);
    // The team server last used (from the settings) and remembering one (never its password).
    db::ServerAddress lastServer() const;
    void rememberServer(const db::ServerAddress &server);
    // Writes the recent-projects list into the settings at once.
    void storeRecentProjects();
    // Starts what the open of a project left for after it is shown (the dated copy of the day).
    void startDeferredOpenWork();
    void updateTreeWindowCommand();
    void updateSuperManCommand();
    void resetAfterClose();
    bool commitPendingEdit();
    bool projectOpen() const;
    bool storeAvailable() const;
    void resumeBackupTimer();
    // The working template library when one is connected, else null.
    db::Connection *connectedLibrary() const;
    // True when `watched` is one of the hold's exceptions or inside one.
    bool admittedDuringHold(QObject *watched) const;
    // Greys the project commands for a batch run, remembering the state each had.
    void holdBatchCommands();

    TDirServer &mDirs;
    std::unique_ptr<TAppIni> mIni;
    ProjectFileService *mProjects;

    QHash<QString, QAction *> mActions;
    QHash<QString, QMenu *> mMenus;
    QToolBar *mToolBar = nullptr;
    std::array<QLabel *, kStatusPanels> mPanels{};
    QProgressBar *mProgressBar = nullptr;
    QToolButton *mProgressStop = nullptr;
    bool mStopRequested = false;
    bool mInputHeld = false;
    QList<QPointer<QWidget>> mHoldExceptions;
    bool mBatchRunning = false;
    QList<QPair<QPointer<QObject>, bool>> mBatchHeld;
    QSplitter *mSplitter = nullptr;
    QWidget *mPanel1 = nullptr;
    QWidget *mPanel2 = nullptr;
    TMru *mMru = nullptr;
    QTimer *mBackupTimer = nullptr;
    TFRNearFile *mNearFile = nullptr;
    QPointer<HelpBrowserWindow> mHelpWindow;
    QStringList mHelpFiles;
    bool mPanelsShown = false;
    bool mTreeWindowShown = true;
    bool mShownOnce = false;
};

} // namespace lumora
