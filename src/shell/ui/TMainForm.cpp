#include "shell/ui/TMainForm.h"

#include "platform/FileOps.h"
#include "platform/MessageService.h"
#include "base/AppInfo.h"
#include "base/ProjectFileService.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "base/WindowMessages.h"
#include "shell/ui/TFRNearFile.h"
#include "shell/ui/TFRSelectVolFile.h"
#include "store/RegionFooters.h"
#include "store/server/ServerProjectEntry.h"
#include "base/ui/TMru.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <exception>
#include <utility>

namespace lumora {

// Stops the periodic backup while a project command works, and starts it again afterwards
// whenever a project is still open, whatever the command's outcome (a cancelled question or a
// failed save leaves the project open, and it must go on being backed up).
class BackupTimerPause
{
public:
    explicit BackupTimerPause(TMainForm &form) : mForm(form) { mForm.mBackupTimer->stop(); }
    ~BackupTimerPause() { mForm.resumeBackupTimer(); }
    BackupTimerPause(const BackupTimerPause &) = delete;
    BackupTimerPause &operator=(const BackupTimerPause &) = delete;

private:
    TMainForm &mForm;
};

namespace {

// Shows the wait cursor for the lifetime of the object.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

const QString kLineBreakHint = QStringLiteral("单元格内请按 Ctrl+enter组合键换行");

} // namespace

TMainForm::TMainForm(TDirServer &dirs, std::unique_ptr<TAppIni> ini, ProjectFileService *projects,
                     QWidget *parent)
    : QMainWindow(parent), mDirs(dirs), mIni(std::move(ini)), mProjects(projects)
{
    setObjectName(QStringLiteral("TMainForm"));
    // The window shows an opened project first; the service's work that can wait comes after.
    if (mProjects)
        mProjects->setOpenWorkDeferred(true);
    setWindowTitle(AppInfo::startTitle());
    TAppIni::setInstance(mIni.get());

    try {
        createActions();
        createMenus();
        createToolBar();
        createStatusBar();
        createPanels();

        setStatusText(3, QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
        setStatusText(5, kLineBreakHint);

        mMru = new TMru(this);
        mMru->setParentMenu(menu(QStringLiteral("重新打开工程")));
        mMru->setPosition(0);
        mMru->setVisible(mIni->FileListVisible);
        for (int i = TAppIni::kListSize - 1; i >= 0; --i)
            addRecentProject(mIni->FileList[i]);
        connect(mMru, &TMru::entryChosen, this, &TMainForm::reopenRecentProject);
        mMru->setCaptionOf(&store::server::ServerProjectEntry::captionOf);

        buildHelpMenu();

        mIni->BacukFileTime = TAppIni::clampBackupMinutes(mIni->BacukFileTime);
        mBackupTimer = new QTimer(this);
        mBackupTimer->setObjectName(QStringLiteral("Timer_BackPJFile"));
        mBackupTimer->setInterval(mIni->BacukFileTime * 60000);
        connect(mBackupTimer, &QTimer::timeout, this, &TMainForm::Timer_BackPJFileTimer);
    } catch (const std::exception &) {
        Msg::box(kTitleError, QStringLiteral("错误1001#,进入程序时发生错误!"), MsgIcon::Information);
    }
    if (!mBackupTimer) {
        mBackupTimer = new QTimer(this);
        mBackupTimer->setInterval(30 * 60000);
    }
    setMainWindowTarget(this);
    updateCommandStates();
}

TMainForm::~TMainForm()
{
    if (mainWindowTarget() == this)
        setMainWindowTarget(nullptr);
    // The settings are written back last, when the object goes.
    if (TAppIni::instance() == mIni.get())
        TAppIni::setInstance(nullptr);
}

void TMainForm::startUp(const QStringList &arguments)
{
    try {
        if (arguments.isEmpty()) {
            QStringList files;
            for (const QString &f : mIni->FileList)
                files << f;
            // A new user is offered the installed sample project of the user folder.
            mNearFile = new TFRNearFile(files, this, sampleProjectFile());
            mNearFile->setAttribute(Qt::WA_DeleteOnClose);
            // As a dialog of the main window it stays above it; above every other program it
            // would also stand above its own message boxes.
            mNearFile->setCommandsEnabled(storeAvailable(), storeAvailable());
            connect(mNearFile, &TFRNearFile::openProject, this, [this](const QString &file) {
                if (OpenProject(file))
                    updateCommandStates();
            });
            connect(mNearFile, &TFRNearFile::openOtherProject, this, &TMainForm::File_OpenProject);
            connect(mNearFile, &TFRNearFile::newProject, this, &TMainForm::File_NewProject);
            connect(mNearFile, &TFRNearFile::fileHighlighted, this,
                    [this](const QString &name) { setStatusText(0, name); });
            mNearFile->show();
        } else if (arguments.size() == 1) {
            OpenProject(arguments.first());
        }
    } catch (const std::exception &) {
        Msg::box(kTitleError, QStringLiteral("错误1001#,进入程序时发生错误!"), MsgIcon::Information);
    }
}

QLabel *TMainForm::statusPanel(int panel) const
{
    return panel >= 0 && panel < kStatusPanels ? mPanels[panel] : nullptr;
}

void TMainForm::setStatusText(int panel, const QString &text)
{
    if (QLabel *label = statusPanel(panel))
        label->setText(text);
}

void TMainForm::showProgress(int done, int total)
{
    mProgressBar->setVisible(total > 0);
    mProgressBar->setRange(0, qMax(total, 1));
    mProgressBar->setValue(qBound(0, done, qMax(total, 1)));
}

bool TMainForm::stoppableProgress(int done, int total)
{
    if (total <= 0) {
        showProgress(0, 0);
        mProgressStop->hide();
        if (mInputHeld) {
            qApp->removeEventFilter(this);
            mInputHeld = false;
        }
        return !std::exchange(mStopRequested, false);
    }
    if (!mInputHeld) {
        // A new command: an earlier stop does not count for it.
        mStopRequested = false;
        qApp->installEventFilter(this);
        mInputHeld = true;
    }
    showProgress(done, total);
    mProgressStop->show();
    QCoreApplication::processEvents();
    return !mStopRequested;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!mInputHeld)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            mStopRequested = true;
            return true;
        }
        return !admittedDuringHold(watched);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Windows pass the clicks on to their widgets, where they are sorted out.
        if (!watched->isWidgetType() || watched == mProgressStop || admittedDuringHold(watched))
            return false;
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        if (admittedDuringHold(watched))
            return false;
        [[fallthrough]];
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return watched->isWidgetType() || event->type() == QEvent::Shortcut;
    default:
        return false;
    }
}

void TMainForm::setHoldExceptions(const QList<QWidget *> &widgets)
{
    mHoldExceptions.clear();
    for (QWidget *w : widgets)
        if (w)
            mHoldExceptions << w;
}

bool TMainForm::admittedDuringHold(QObject *watched) const
{
    if (!watched || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    for (const QPointer<QWidget> &w : mHoldExceptions)
        if (w && (w == widget || w->isAncestorOf(widget)))
            return true;
    return false;
}

void TMainForm::setBatchRunning(bool running)
{
    if (running == mBatchRunning)
        return;
    mBatchRunning = running;
    if (running) {
        holdBatchCommands();
        return;
    }
    const auto held = std::exchange(mBatchHeld, {});
    for (const auto &[object, enabled] : held) {
        if (auto *a = qobject_cast<QAction *>(object.data()))
            a->setEnabled(enabled);
        else if (auto *w = qobject_cast<QWidget *>(object.data()))
            w->setEnabled(enabled);
    }
    updateCommandStates();
}

void TMainForm::holdBatchCommands()
{
    static const char *const commands[] = {
        "File_NewProject",      "File_OpenProject",  "File_SaveProject",    "File_SaveASProject",
        "File_CloseProject",    "File_ImportExcel",  "File_ImportCellFile", "File_ImprotToProjrct",
        "File_VolumeStep",      "File_SaveAsVolume", "RemovaRredImages",    "W1",
        "ToolButton10",         "SetAreData",        "System_StepPassword", "System_ClearPassword",
        "System_SystemOpting",  "File_OpenServerProject", "File_PublishToServer",
    };
    static const char *const menus[] = {"重新打开工程", "重新打开表格", "模板库(&T)"};
    const auto hold = [this](QObject *object, bool enabled) {
        // The state from before the run is kept (the commands updateCommandStates() governs are
        // computed afresh when the run ends).
        for (const auto &entry : std::as_const(mBatchHeld))
            if (entry.first == object)
                return;
        mBatchHeld.append({QPointer<QObject>(object), enabled});
    };
    for (const char *name : commands)
        if (QAction *a = action(QString::fromLatin1(name))) {
            hold(a, a->isEnabled());
            a->setEnabled(false);
        }
    for (const char *name : menus)
        if (QMenu *m = menu(QString::fromUtf8(name))) {
            hold(m, m->isEnabled());
            m->setEnabled(false);
        }
}

bool TMainForm::projectOpen() const
{
    return mProjects && mProjects->isProjectOpen();
}

bool TMainForm::storeAvailable() const
{
    return mProjects != nullptr;
}

void TMainForm::resumeBackupTimer()
{
    if (projectOpen())
        mBackupTimer->start();
    else
        mBackupTimer->stop();
}

bool TMainForm::OpenProject(const QString &fileName)
{
    store::server::ServerProjectEntry server;
    if (store::server::ServerProjectEntry::fromText(fileName, &server))
        return OpenServerProject(server.address, server.projectId);
    return openAndShow(fileName, [this, &fileName] { return mProjects->OpenProject(fileName); });
}

bool TMainForm::openAndShow(const QString &fileName, const std::function<bool()> &open, bool keepOpenProject)
{
    BackupTimerPause pause(*this);
    try {
        const bool opened = mProjects ? open() : false;
        if (!opened) {
            if (!mProjects) {
                // Without a project store nothing opens; a missing file is still named as such.
                Msg::error(QFileInfo::exists(fileName)
                               ? QStringLiteral("打开文件时发生错误: ") + fileName
                               : QStringLiteral("打开文件时发生错误,没有找到文件: ") + fileName);
            }
            if (!keepOpenProject || !projectOpen())
                File_CloseProject();
            return false;
        }
        showPanels();
        QCoreApplication::processEvents();
        // The trees load first, so that the after-open step's dialogs stand over the project.
        Q_EMIT projectOpened();
        setWindowTitle(AppInfo::openProjectTitle(mProjects->projectDisplayName()));
        updateCommandStates();
        // The project is shown before anything that can wait: the recent lists and the dated
        // copy of the day (made on a thread of its own) come once the trees are painted.
        repaint();
        addRecentProject(mProjects->recentEntry());
        storeRecentProjects();
        startDeferredOpenWork();
        Timer1Timer();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TMainForm::startDeferredOpenWork()
{
    if (!mProjects)
        return;
    // Called on the service's thread when the work has ended; its outcome is reported here, on
    // the window's thread, unless a save or a close took it up first.
    QPointer<TMainForm> self(this);
    mProjects->startDeferredWork([self] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self && self->mProjects)
                    self->mProjects->finishDeferredWork();
            },
            Qt::QueuedConnection);
    });
}

void TMainForm::Timer1Timer()
{
    FLoadingDate = true;
    setEnabled(false);
    try {
        if (WhileDoUpdateAre) {
            WhileDoUpdateAre = false;
            // The window is disabled meanwhile; the dialog is modal on its own.
            setEnabled(true);
            if (askEngineeringInformation) {
                askEngineeringInformation();
                // A library that knows regions asks for the new project's region next.
                if (db::Connection *library = connectedLibrary(); library && RegionFooters(*library).hasRows())
                    SetAreData();
            }
        }
    } catch (...) {
    }
    FLoadingDate = false;
    setEnabled(true);
}

void TMainForm::Timer_BackPJFileTimer()
{
    if (!mProjects || !projectOpen())
        return;
    setStatusText(0, QStringLiteral("备份工程文件..."));
    // The copy should hold the table being edited too.
    commitPendingEdit();
    mProjects->setBackingUp(true);
    mProjects->File_BackSaveProject();
    mProjects->setBackingUp(false);
    setStatusText(0, QString());
}

void TMainForm::RemovaRredImages()
{
    if (!projectOpen() || !cleanUpFiles)
        return;
    // A backup taken half-way would copy a project with some tables cleaned: it waits.
    BackupTimerPause pause(*this);
    cleanUpFiles();
}

void TMainForm::File_NewProject()
{
    // The project store makes new projects; without it the command stays disabled.
    if (!storeAvailable())
        return;
    BackupTimerPause pause(*this);
    setStatusText(0, QStringLiteral("正在生成新工程,表格较多,请稍候......"));
    QCoreApplication::processEvents();
    QString templateFile = mDirs.AppPath() + QStringLiteral("/projectmodule.psm");
    const QString newFile = scratchProjectFile();
    // A project may also start from one of the volume-structured templates.
    if (QFileInfo(mDirs.VolumePath()).isDir()) {
        const QStringList volumeTemplates = TFRSelectVolFile::templatesIn(mDirs.VolumePath());
        if (volumeTemplates.size() == 1) {
            templateFile = volumeTemplates.first();
        } else if (volumeTemplates.size() > 1) {
            TFRSelectVolFile chooser(volumeTemplates, this);
            if (chooser.exec() != QDialog::Accepted) {
                setStatusText(0, QString());
                return;
            }
            if (!chooser.selectedFile().isEmpty())
                templateFile = chooser.selectedFile();
        }
    }
    if (!QFileInfo::exists(templateFile)) {
        Msg::error(QStringLiteral("新建文件时发生错误:没找到 \r") + templateFile + QStringLiteral("\r")
                   + QStringLiteral(" 请检查模板文件夹."));
        setStatusText(0, QString());
        return;
    }
    if (!commitPendingEdit() || !mProjects->File_SaveProject(true, false)) {
        setStatusText(0, QString());
        return;
    }
    const QString bak = mDirs.TempPath() + QStringLiteral("/无标题.bak");
    QFile::remove(bak);
    if (QFileInfo::exists(newFile))
        QFile::rename(newFile, bak);
    errno = 0;
    if (!FileOps::copyFileReplacing(templateFile, newFile)) {
        Msg::message(QStringLiteral("新建文件时发生错误: ") + QString::number(errno)
                     + QStringLiteral("模板文件不存在!"));
        setStatusText(0, QString());
        return;
    }
    setStatusText(0, QString());
    WhileDoUpdateAre = true;
    if (OpenProject(newFile))
        setWindowTitle(AppInfo::openProjectTitle(newFile));
}

void TMainForm::File_OpenProject()
{
    if (!storeAvailable())
        return;
    const QString file = Msg::openFile(QStringLiteral("打开工程"), mDirs.UserPath(),
                                       QStringLiteral("工程文件(*.PST)|*.PST"));
    if (file.isEmpty())
        return;
    BackupTimerPause pause(*this);
    WaitCursor wait;
    if (!commitPendingEdit() || !mProjects->File_SaveProject(true, false))
        return;
    OpenProject(file);
}

void TMainForm::File_SaveProject()
{
    if (!projectOpen())
        return;
    BackupTimerPause pause(*this);
    WaitCursor wait;
    if (commitPendingEdit() && mProjects->File_SaveProject(false, false) && projectOpen()) {
        setWindowTitle(AppInfo::savedProjectTitle(mProjects->projectDisplayName()));
        addRecentProject(mProjects->recentEntry());
        storeRecentProjects();
    }
    updateCommandStates();
}

void TMainForm::File_SaveASProject()
{
    if (!projectOpen())
        return;
    BackupTimerPause pause(*this);
    WaitCursor wait;
    if (commitPendingEdit() && mProjects->File_SaveASProject() && projectOpen()) {
        setWindowTitle(AppInfo::savedProjectTitle(mProjects->projectDisplayName()));
        addRecentProject(mProjects->recentEntry());
        storeRecentProjects();
    }
    updateCommandStates();
}

void TMainForm::File_CloseProject()
{
    BackupTimerPause pause(*this);
    WaitCursor wait;
    // A table that could not be stored keeps the project open, so its changes are not lost.
    const bool closed =
        commitPendingEdit() && (mProjects ? mProjects->File_SaveProject(false, true) : true);
    if (closed && !projectOpen())
        resetAfterClose();
    updateCommandStates();
}

bool TMainForm::commitPendingEdit()
{
    return !pendingEditCommitter || pendingEditCommitter();
}

void TMainForm::resetAfterClose()
{
    setWindowTitle(AppInfo::closedProjectTitle());
    Q_EMIT projectClosed();
}

void TMainForm::reopenRecentProject(int position)
{
    if (!storeAvailable())
        return;
    const QString file = mMru->entry(position);
    BackupTimerPause pause(*this);
    {
        WaitCursor wait;
        if (!commitPendingEdit() || !mProjects->File_SaveProject(true, false))
            return;
    }
    if (OpenProject(file))
        addRecentProject(file);
}

QString TMainForm::sampleProjectFile() const
{
    return mDirs.UserPath() + QStringLiteral("/示例工程.PST");
}

QString TMainForm::scratchProjectFile() const
{
    return mDirs.TempPath() + QStringLiteral("/无标题.PST");
}

void TMainForm::addRecentProject(const QString &file)
{
    if (file.isEmpty() || !mMru)
        return;
    // The untitled scratch project is not a project of the user's: it is never offered again.
    const QFileInfo info(file), scratch(scratchProjectFile());
    if (info.absoluteFilePath() == scratch.absoluteFilePath()
        || (info.exists() && scratch.exists() && info.canonicalFilePath() == scratch.canonicalFilePath()))
        return;
    mMru->Add(file);
}

void TMainForm::storeRecentProjects()
{
    // The same first five positions the exit keeps; written now, so that a crash or a kill
    // still leaves the project in the list of the next start.
    for (int i = 0; i < kRecentProjectsKept; ++i)
        mIni->FileList[i] = mMru->entry(i);
    mIni->saveRecentProjects();
}

void TMainForm::showPanels()
{
    mPanelsShown = true;
    mPanel1->setVisible(mTreeWindowShown);
    mPanel2->setVisible(true);
    mSplitter->setSizes({mIni->TV_TemplateWidth, qMax(1, width() - mIni->TV_TemplateWidth)});
}

void TMainForm::Windows_SetExtWindows()
{
    mTreeWindowShown = !mTreeWindowShown;
    if (mPanelsShown)
        mPanel1->setVisible(mTreeWindowShown);
    updateTreeWindowCommand();
}

void TMainForm::updateTreeWindowCommand()
{
    QAction *a = action(QStringLiteral("Windows_SetExtWindows"));
    a->setText(mTreeWindowShown ? QStringLiteral("关闭目录窗口") : QStringLiteral("显示目录窗口"));
    // "显示目录窗口" carries the check mark while the tree window is hidden.
    a->setChecked(!mTreeWindowShown);
}

void TMainForm::N_Visb_FileBar()
{
    mToolBar->setVisible(!mToolBar->isVisible());
    action(QStringLiteral("N_Visb_FileBar"))->setChecked(mToolBar->isVisible());
}

void TMainForm::System_SetSuPerMan()
{
    mIni->SuperMan = !mIni->SuperMan;
    updateSuperManCommand();
}

void TMainForm::updateSuperManCommand()
{
    action(QStringLiteral("System_SetSuPerMan"))
        ->setText(mIni->SuperMan ? QStringLiteral("退出模板管理员(&S)")
                                 : QStringLiteral("设置为模板管理员(&S)"));
}

void TMainForm::updateCommandStates()
{
    const bool open = projectOpen();
    const bool store = storeAvailable();
    action(QStringLiteral("File_NewProject"))->setEnabled(store);
    action(QStringLiteral("File_OpenProject"))->setEnabled(store);
    action(QStringLiteral("File_SaveProject"))->setEnabled(open);
    action(QStringLiteral("File_SaveASProject"))->setEnabled(open);
    action(QStringLiteral("File_CloseProject"))->setEnabled(open);
    // A server project has no project password (the server's roles guard it) and is published
    // already.
    const bool fileProject = open && !mProjects->isServerProject();
    action(QStringLiteral("System_StepPassword"))->setEnabled(fileProject);
    action(QStringLiteral("System_ClearPassword"))->setEnabled(fileProject);
    action(QStringLiteral("File_OpenServerProject"))->setEnabled(store);
    action(QStringLiteral("File_PublishToServer"))->setEnabled(fileProject);
    action(QStringLiteral("RemovaRredImages"))->setEnabled(open && bool(cleanUpFiles));
    action(QStringLiteral("W1"))->setEnabled(open && bool(projectInformation));
    action(QStringLiteral("ToolButton10"))->setEnabled(open && bool(SetBuWei));
    action(QStringLiteral("System_SystemOpting"))->setEnabled(true);
    action(QStringLiteral("SetAreData"))->setEnabled(connectedLibrary() != nullptr);
    if (QMenu *recent = menu(QStringLiteral("重新打开工程")))
        recent->setEnabled(store);
    // The recently edited tables belong to the open project.
    if (QMenu *tables = menu(QStringLiteral("重新打开表格")))
        tables->setEnabled(open);
    if (mBatchRunning)
        holdBatchCommands();
}

bool TMainForm::event(QEvent *event)
{
    switch (int(event->type())) {
    case MSG_SHOW_STATUS: {
        auto *e = static_cast<ShowStatusEvent *>(event);
        setStatusText(e->panel, e->text);
        return true;
    }
    case MSG_GET_PROJECT_CONN:
        static_cast<GetProjectConnEvent *>(event)->connection =
            mProjects ? mProjects->projectConnection() : nullptr;
        return true;
    case MSG_ADD_FROM_TEMPLATE:
        if (addFromTemplate)
            addFromTemplate();
        return true;
    case QEvent::StatusTip:
        setStatusText(0, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Not while the after-open step or a stoppable command runs.
    if (FLoadingDate || mInputHeld || mBatchRunning) {
        event->ignore();
        return;
    }
    {
        BackupTimerPause pause(*this);
        if (!commitPendingEdit() || (mProjects && !mProjects->File_SaveProject(true, false))) {
            event->ignore();
            return;
        }
    }
    mBackupTimer->stop();
    mIni->NearFile = (mProjects && !mProjects->isNewFile()) ? mProjects->recentEntry() : QString();
    if (mPanelsShown && mPanel1->isVisible())
        mIni->TV_TemplateWidth = qMax(35, mPanel1->width());
    for (int i = 0; i < kRecentProjectsKept; ++i)
        mIni->FileList[i] = mMru->entry(i);
    event->accept();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (mShownOnce)
        return;
    mShownOnce = true;
    action(QStringLiteral("System_SetSuPerMan"))->setVisible(mIni->SuperMan);
    updateSuperManCommand();
}

} // namespace lumora
