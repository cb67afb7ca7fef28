/*
 * Drives the main window against FakeProjects, a project service that logs every open and save
 * request and answers from flags the test switches between calls. The fixture builds each window
 * over a temporary folder tree and a fresh settings file, and it routes user messages to a
 * recorder so tests can read them instead of showing them. The tests cover the start state, the
 * clamping and running of the backup timer, and the recent-project list as written to disk. They
 * also cover start-up arguments, the recent-files dialog, the stoppable progress hold, batch runs,
 * toggle commands, the help menu built from a folder, and new projects copied from a template.
 * SetUp must run before makeForm, because each window is built on the folder server it creates.
 */
#include "platform/MessageRecorder.h"
#include "base/AppInfo.h"
#include "base/ProjectFileService.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "base/WindowMessages.h"
#include "shell/ui/TFRNearFile.h"
#include "shell/ui/TMainForm.h"
#include "platform/ui/WidgetMessageService.h"
#include "base/ui/TMru.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QKeyEvent>
#include <QTest>

using namespace lumora;

namespace {

// A project file service whose answers the test sets.
class FakeProjects : public ProjectFileService
{
public:
    // Every requested name is logged, even when the open is set to fail, so a test can tell that a
    // call happened. Only a successful open marks the project open under that name.
    bool OpenProject(const QString &fileName) override
    {
        opened << fileName;
        if (!openSucceeds)
            return false;
        open = true;
        file = fileName;
        return true;
    }
    // Each call is logged as an (ask, close) pair before the outcome is decided. A failing save
    // returns early and leaves the project open. Only a successful save with close set closes it.
    // Example: saveSucceeds false and (true, false) logs the pair and keeps open true.
    bool File_SaveProject(bool ask, bool close) override
    {
        saves << qMakePair(ask, close);
        if (!saveSucceeds)
            return false;
        if (close)
            open = false;
        return true;
    }
    // Save As changes no state here. A test stands for the new name by writing file directly
    // before calling it.
    bool File_SaveASProject() override { return saveSucceeds; }
    // The flag is copied as it stands during the call, so backupSawFlag shows that the window set
    // it beforehand, and backingUp shows whether it was cleared afterwards.
    bool File_BackSaveProject() override
    {
        backupSawFlag = backingUp;
        ++backups;
        return true;
    }
    bool isNewFile() const override { return false; }
    bool isProjectOpen() const override { return open; }
    // While closed this returns an empty string, so a stale name from an earlier project is never
    // reported.
    QString projectFileName() const override { return open ? file : QString(); }
    db::Connection *projectConnection() const override { return nullptr; }
    void setBackingUp(bool b) override { backingUp = b; }

    // These are the answers the fake gives. Both default to success and may be flipped between
    // calls within one test.
    bool openSucceeds = true;
    bool saveSucceeds = true;
    // These hold the project state that the window reads back through isProjectOpen and
    // projectFileName.
    bool open = false;
    bool backingUp = false;
    bool backupSawFlag = false;
    int backups = 0;
    QString file;
    // These are call logs: opened lists every requested file in order, and saves lists each save's
    // (ask, close) pair.
    QStringList opened;
    QList<QPair<bool, bool>> saves;
};

// Each test gets its own temporary root, a folder server rooted at root/support, and a recorder
// that collects every user message.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The support folder must exist before the folder server is built on it a few lines below.
        QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
        // A writable installed user folder keeps the tests out of the real home.
        QDir(tmp.path()).mkpath(QStringLiteral("root/User"));
        dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
        // While the scope lives, messages the window would show go to rec. Tests then read them
        // through rec.last() and rec.messages().
        scope = std::make_unique<ScopedMessageService>(&rec);
    }

    // Every window reads the same lumora.ini in the temporary folder, so a second settings object
    // sees what an earlier one wrote. The backup interval is stored before construction so the
    // window reads it when it sets up its timer. projects may be nullptr, which leaves the window
    // without a project store.
    std::unique_ptr<TMainForm> makeForm(ProjectFileService *projects, int backupMinutes = 30)
    {
        auto ini = std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1000, dirs->SysPath());
        ini->BacukFileTime = backupMinutes;
        return std::make_unique<TMainForm>(*dirs, std::move(ini), projects);
    }

    // The members are destroyed in reverse order. The scope therefore stops routing messages
    // before the recorder goes, and the temporary folder outlives the folder server built on it.
    test::TempDir tmp;
    std::unique_ptr<TDirServer> dirs;
    MessageRecorder rec;
    std::unique_ptr<ScopedMessageService> scope;
};

} // namespace

// Checks the window right after construction, with no project. The title carries only the program
// name and version, the panels hold the date and a hint, the extra panel and progress bar are
// hidden, and Save is off.
TEST_F(MainFormTest, StartsWithTitleMenusAndStatusPanels)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    // The program's version from the start, before any project was opened.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lumora建筑工程资料制作与管理软件 V4.06"));
    // Panel 3 holds today's date as year, month and day with unit characters. The expected text is
    // computed here, at comparison time.
    EXPECT_EQ(form->statusPanel(3)->text(), QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    EXPECT_EQ(form->statusPanel(5)->text(), QStringLiteral("单元格内请按 Ctrl+enter组合键换行"));
    EXPECT_FALSE(form->Panel1()->isVisible());
    EXPECT_FALSE(form->ProgressBar1()->isVisible());
    EXPECT_EQ(form->action(QStringLiteral("File_NewProject"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(form->action(QStringLiteral("File_OpenProject"))->text(), QStringLiteral("打开工程(&O).."));
    EXPECT_EQ(form->action(QStringLiteral("Windows_SetExtWindows"))->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_FALSE(form->action(QStringLiteral("File_SaveProject"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("Print_Preview"))->isEnabled()); // its part is not here yet
    // The backup timer stays idle until a project opens.
    EXPECT_FALSE(form->Timer_BackPJFile()->isActive());
}

TEST_F(MainFormTest, BackupIntervalIsClampedAndKept)
{
    // Each pair is (stored minutes, expected minutes). 0 and 1 both rise to 3, 500 falls to 120,
    // and 45 is kept. The timer interval is minutes times 60000 ms, so stored 1 gives 180000.
    for (const auto &[stored, minutes] : {std::pair{0, 3}, {1, 3}, {500, 120}, {45, 45}}) {
        FakeProjects projects;
        auto form = makeForm(&projects, stored);
        EXPECT_EQ(form->Timer_BackPJFile()->interval(), minutes * 60000) << stored;
        // The clamped value is written back into the settings, not only applied to the timer.
        EXPECT_EQ(form->appIni().BacukFileTime, minutes) << stored;
    }
}

// These free functions reach whatever main window exists at the moment of the call.
TEST_F(MainFormTest, WindowMessages)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    ShowStatusText(QStringLiteral("正在统计"), 0);
    ShowStatusText(QStringLiteral("第二格"), 2);
    // Panel index 6 and index -1 fall outside the panels, so both texts are dropped and panels 0
    // and 2 keep the earlier texts.
    ShowStatusText(QStringLiteral("ignored"), 6);
    ShowStatusText(QStringLiteral("ignored"), -1);
    EXPECT_EQ(form->statusPanel(0)->text(), QStringLiteral("正在统计"));
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("第二格"));
    // FakeProjects returns nullptr for its connection, and the message passes that through
    // unchanged.
    EXPECT_EQ(GetProjectConnection(), nullptr);
    AddFromTemplate(); // no such command yet: nothing happens

    // After the window is destroyed, no target remains, so the next message goes nowhere and
    // mainWindowTarget reports nullptr.
    form.reset();
    ShowStatusText(QStringLiteral("no window"), 0); // does nothing without a main window
    EXPECT_EQ(mainWindowTarget(), nullptr);
}

TEST_F(MainFormTest, OpenSetsTitlePanelsRecentListAndTimer)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    // The window is shown so that isVisible on its panels can become true, since a child of a
    // hidden window never reports visible.
    form->show();
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    // The second open goes to the front of the recent list, ahead of A, and its name goes into the
    // title.
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/B.PST")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lumora建筑工程资料制作与管理软件 V4.06 - [/p/B.PST]"));
    EXPECT_TRUE(form->Panel1()->isVisible());
    EXPECT_TRUE(form->Panel2()->isVisible());
    EXPECT_EQ(form->recentProjects()->entry(0), QStringLiteral("/p/B.PST"));
    EXPECT_EQ(form->recentProjects()->entry(1), QStringLiteral("/p/A.PST"));
    EXPECT_TRUE(form->Timer_BackPJFile()->isActive());
    EXPECT_TRUE(form->action(QStringLiteral("File_SaveProject"))->isEnabled());

    form->File_SaveProject();
    // After a save, the title separator has no spaces around the dash, unlike after an open. The
    // test pins both forms.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lumora建筑工程资料制作与管理软件 V4.06-[/p/B.PST]"));

    // The fake's close succeeds and sets open to false, so the timer is expected to stop and the
    // title to fall back to the bare program name.
    form->File_CloseProject();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lumora建筑工程资料制作与管理软件 V4.06"));
    EXPECT_FALSE(form->Timer_BackPJFile()->isActive());
    EXPECT_EQ(projects.saves.last(), qMakePair(false, true)); // closing saves without asking
}

// An open that the service refuses must leave every part of the window in its closed-project
// state.
TEST_F(MainFormTest, FailedOpenLeavesClosedTitleAndNoTimer)
{
    FakeProjects projects;
    projects.openSucceeds = false;
    auto form = makeForm(&projects);
    EXPECT_FALSE(form->OpenProject(QStringLiteral("/nowhere/x.PST")));
    EXPECT_EQ(form->windowTitle(), AppInfo::closedProjectTitle());
    EXPECT_FALSE(form->Timer_BackPJFile()->isActive());
    EXPECT_FALSE(form->Panel1()->isVisible());
}

// Because saveSucceeds is false, the project is still open after each command. The test therefore
// expects the backup timer to be running again after a failed save, a failed close and a reopen.
TEST_F(MainFormTest, BackupTimerRunsAgainWhenACommandFailsWithProjectOpen)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    ASSERT_TRUE(form->Timer_BackPJFile()->isActive());

    projects.saveSucceeds = false; // a failed or cancelled save leaves the project open
    form->File_SaveProject();
    EXPECT_TRUE(form->Timer_BackPJFile()->isActive());
    form->File_CloseProject();
    EXPECT_TRUE(form->Timer_BackPJFile()->isActive());
    // Entry 0 of the recent list is A. The fake open succeeds, so the title names A again.
    form->reopenRecentProject(0);
    EXPECT_TRUE(form->Timer_BackPJFile()->isActive());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lumora建筑工程资料制作与管理软件 V4.06 - [/p/A.PST]"));
}

TEST_F(MainFormTest, PeriodicBackupSetsTheFlagWhileItRuns)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    // The slot is called directly instead of waiting for the timer. With no project open, no
    // backup is asked for.
    form->Timer_BackPJFileTimer(); // no project: nothing
    EXPECT_EQ(projects.backups, 0);
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    // With a project open, exactly one backup runs. The flag is seen as set during the call and
    // cleared after it, and status panel 0 is left empty once the backup is done.
    form->Timer_BackPJFileTimer();
    EXPECT_EQ(projects.backups, 1);
    EXPECT_TRUE(projects.backupSawFlag);
    EXPECT_FALSE(projects.backingUp);
    EXPECT_TRUE(form->statusPanel(0)->text().isEmpty());
}

TEST_F(MainFormTest, CancelledSaveQuestionKeepsWindowOpen)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    form->show();
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    projects.saveSucceeds = false;
    // With a project open, closing the window asks the service to save with ask true and close
    // false. The failing save cancels the close, so the window, the project and the timer all
    // stay.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(projects.open);
    EXPECT_TRUE(form->Timer_BackPJFile()->isActive());
    EXPECT_EQ(projects.saves.last(), qMakePair(true, false)); // asked

    // This flag alone is enough to refuse closing, even though the save would now succeed.
    form->FLoadingDate = true; // the after-open step refuses closing
    projects.saveSucceeds = true;
    EXPECT_FALSE(form->close());
    form->FLoadingDate = false;

    // A successful close stores the project both in the first file-list slot and as the near file
    // for the next start.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->appIni().FileList[0], QStringLiteral("/p/A.PST"));
    EXPECT_EQ(form->appIni().NearFile, QStringLiteral("/p/A.PST"));
}

TEST_F(MainFormTest, StartUpArguments)
{
    {
        // Two arguments at once: nothing is opened and no recent-files dialog appears.
        FakeProjects projects;
        auto form = makeForm(&projects);
        form->startUp({QStringLiteral("a.PST"), QStringLiteral("b.PST")});
        EXPECT_TRUE(projects.opened.isEmpty());
        EXPECT_EQ(form->nearFileDialog(), nullptr);
    }
    {
        // A single argument is opened directly, without showing the dialog.
        FakeProjects projects;
        auto form = makeForm(&projects);
        form->startUp({QStringLiteral("/p/one.PST")});
        EXPECT_EQ(projects.opened, QStringList{QStringLiteral("/p/one.PST")});
    }
    {
        // With no arguments, the recent-projects dialog is created, and it is reachable through
        // nearFileDialog.
        FakeProjects projects;
        auto form = makeForm(&projects);
        form->startUp({});
        ASSERT_NE(form->nearFileDialog(), nullptr);
        EXPECT_EQ(form->nearFileDialog()->windowTitle(), QStringLiteral("最近打开工程"));
    }
}

// Without a project service, both File_NewProject and File_OpenProject stay disabled. A start-up
// argument naming a missing file is reported as an error that includes the full path.
TEST_F(MainFormTest, WithoutProjectStoreAMissingFileIsReported)
{
    auto form = makeForm(nullptr);
    form->startUp({QStringLiteral("/nowhere/工程.PST")});
    EXPECT_EQ(rec.last().title, QStringLiteral("错误"));
    EXPECT_EQ(rec.last().text, QStringLiteral("打开文件时发生错误,没有找到文件: /nowhere/工程.PST"));
    EXPECT_FALSE(form->action(QStringLiteral("File_NewProject"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("File_OpenProject"))->isEnabled());
}

TEST_F(MainFormTest, NearFileDialogReportsMissingFileAndOpensExistingOne)
{
    // tmp.write returns the full path of the file it made. Only this second entry exists on disk.
    const QString existing = tmp.write(QStringLiteral("有.PST"), "x");
    TFRNearFile dialog({QStringLiteral("/gone/无.PST"), existing});
    QStringList opened;
    QObject::connect(&dialog, &TFRNearFile::openProject, [&](const QString &f) { opened << f; });
    dialog.show();
    // Row 0 names a file that is not on disk. Confirming it reports the file by path and keeps the
    // dialog open, so the user can choose again.
    dialog.StringGrid1()->setCurrentCell(0, 0);
    dialog.Button1()->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("没有找到文件: /gone/无.PST"));
    EXPECT_TRUE(dialog.isVisible());
    dialog.StringGrid1()->setCurrentCell(1, 0);
    // An existing file is handed out through the openProject signal with its path unchanged, and
    // the dialog hides.
    dialog.Button1()->click();
    EXPECT_EQ(opened, QStringList{existing});
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MainFormTest, RecentProjectsAreWrittenWhenOpenedAndSavedNotOnlyAtExit)
{
    // What the next start reads, while this run has not ended (a crash or a kill ends it so).
    const auto storedList = [this] {
        // A second settings object on the same file reads what is on disk now, as the next start
        // would. Empty slots are skipped, so only the stored names are compared.
        TAppIni next(tmp.file(QStringLiteral("lumora.ini")), 1000, dirs->SysPath());
        QStringList out;
        for (const QString &f : next.FileList)
            if (!f.isEmpty())
                out << f;
        return out;
    };
    FakeProjects projects;
    auto form = makeForm(&projects);
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    EXPECT_EQ(storedList(), QStringList{QStringLiteral("/p/A.PST")});
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/B.PST")));
    EXPECT_EQ(storedList(), QStringList({QStringLiteral("/p/B.PST"), QStringLiteral("/p/A.PST")}));
    // Reopening entry 1 moves A back to the front: [B, A] becomes [A, B].
    form->reopenRecentProject(1);
    EXPECT_EQ(storedList(), QStringList({QStringLiteral("/p/A.PST"), QStringLiteral("/p/B.PST")}));

    // Save As under a new name puts that name first.
    projects.file = QStringLiteral("/p/C.PST");
    // The fake reports C as the project file after Save As, and C must be stored first.
    form->File_SaveASProject();
    EXPECT_EQ(storedList().value(0), QStringLiteral("/p/C.PST"));

    // A failed open leaves the list as it was.
    projects.openSucceeds = false;
    // This snapshot is taken before the refused open, so any write that open made would show up as
    // a difference.
    const QStringList before = storedList();
    EXPECT_FALSE(form->OpenProject(QStringLiteral("/p/D.PST")));
    EXPECT_EQ(storedList(), before);
}

TEST_F(MainFormTest, FirstStartOffersTheSampleAndNewProjectWithNothingSelected)
{
    const QString sample = tmp.write(QStringLiteral("root/User/示例工程.PST"), "sample");
    // Confirms that the sample was written into the folder the folder server names as the user
    // folder.
    ASSERT_EQ(sample, dirs->UserPath() + QStringLiteral("/示例工程.PST"));
    FakeProjects projects;
    auto form = makeForm(&projects);
    form->show();
    form->startUp({});
    TFRNearFile *dialog = form->nearFileDialog();
    ASSERT_NE(dialog, nullptr);
    QTableWidget *grid = dialog->StringGrid1();
    EXPECT_TRUE(grid->selectedItems().isEmpty());
    // The sample row comes first and the new-project row second. No cell is selected, so a click
    // on OK cannot pick a row by accident.
    EXPECT_TRUE(grid->item(0, 0)->text().startsWith(QStringLiteral("示例工程")));
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("新建工程"));
    ASSERT_NE(dialog->firstStartHint(), nullptr);
    // Messages of the dialog must not open behind it.
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // 确定 with nothing picked does nothing: no message, no project, the dialog stays.
    dialog->Button1()->click();
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(projects.opened.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    // An empty row names nothing either.
    grid->setCurrentCell(5, 0);
    dialog->Button1()->click();
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // The sample opens as a project of the user's.
    grid->setCurrentCell(0, 0);
    // The sample is opened from the user folder, and the title then names that path.
    dialog->Button1()->click();
    EXPECT_EQ(projects.opened, QStringList{sample});
    EXPECT_EQ(form->windowTitle(), AppInfo::openProjectTitle(sample));
}

TEST_F(MainFormTest, FirstStartNewProjectRowRunsTheNewProjectCommand)
{
    FakeProjects projects;
    // The list is empty and the sample path does not exist, so only the new-project row is
    // offered, and it sits in row 0.
    TFRNearFile dialog({}, nullptr, QStringLiteral("/nowhere/示例工程.PST"));
    int newProjects = 0;
    QObject::connect(&dialog, &TFRNearFile::newProject, [&] { ++newProjects; });
    dialog.show();
    // Without the sample (not installed) 新建工程 is the first choice.
    EXPECT_EQ(dialog.StringGrid1()->item(0, 0)->text(), QStringLiteral("新建工程"));
    dialog.StringGrid1()->setCurrentCell(0, 0);
    // Confirming that row emits newProject once, hides the dialog and shows no message.
    dialog.Button1()->click();
    EXPECT_EQ(newProjects, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(MainFormTest, MessagesStandAboveTheActiveNonModalDialog)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    form->show();
    WidgetMessageService service;
    // The form is given as the parent here, yet the expected parent then follows the active
    // window. Messages therefore rise above whichever window the user is working in.
    service.setParentWidget(form.get());
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    EXPECT_EQ(service.parentWidget(), form.get());
    form->startUp({});
    TFRNearFile *dialog = form->nearFileDialog();
    ASSERT_NE(dialog, nullptr);
    // Once the non-modal dialog is active, it becomes the parent, so a message appears over it
    // rather than behind it.
    QApplication::setActiveWindow(dialog);
    EXPECT_EQ(service.parentWidget(), dialog);
}

TEST_F(MainFormTest, StoppableProgressShowsTheBarWithAStopButtonThatStopsIt)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    form->show();
    QToolButton *stop = form->ProgressStop();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("停止"));
    EXPECT_FALSE(stop->isVisible());

    // The call is stoppableProgress(position, maximum). While no stop was asked for it returns
    // true, and it shows the bar and the stop button with those values.
    EXPECT_TRUE(form->stoppableProgress(1, 4));
    EXPECT_TRUE(form->ProgressBar1()->isVisible());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(form->ProgressBar1()->value(), 1);
    EXPECT_EQ(form->ProgressBar1()->maximum(), 4);
    // Meanwhile input reaches nothing but the stop button, and the window does not close.
    QPushButton other(QStringLiteral("其它"));
    other.show();
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    // During the hold, a click on an unrelated widget is swallowed, and a close request is
    // refused.
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(form->close());
    stop->click();
    // After the stop, each further step returns false.
    EXPECT_FALSE(form->stoppableProgress(2, 4));
    // The (0, 0) call ends the command. It hides the bar and the button and resets the stop for
    // the next command.
    EXPECT_FALSE(form->stoppableProgress(0, 0)); // the end still reports the stop once
    EXPECT_FALSE(form->ProgressBar1()->isVisible());
    EXPECT_FALSE(stop->isVisible());

    // The next command starts afresh; Esc stops it as the button does.
    EXPECT_TRUE(form->stoppableProgress(1, 2));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape delivered to the progress bar stops the command just as the button does.
    QApplication::sendEvent(form->ProgressBar1(), &esc);
    EXPECT_FALSE(form->stoppableProgress(2, 2));
    EXPECT_FALSE(form->stoppableProgress(0, 0));

    // Ended without a stop: true, and input and closing work again.
    EXPECT_TRUE(form->stoppableProgress(1, 1));
    // An end without a stop returns true and releases the hold, so the earlier swallowed click is
    // not counted and only this click makes otherClicks 1.
    EXPECT_TRUE(form->stoppableProgress(0, 0));
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_TRUE(form->close());
}

TEST_F(MainFormTest, TheHoldLetsTheRunningDialogsPauseButtonThroughAndNothingElse)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    form->show();
    // A dialog beside the window, as the find window is: its pause button and another button.
    QWidget dialog;
    QPushButton *pause = new QPushButton(QStringLiteral("暂停(&P)"), &dialog);
    QPushButton *start = new QPushButton(QStringLiteral("开始(&A)"), &dialog);
    start->move(0, 40);
    dialog.show();
    int pauses = 0, starts = 0;
    QObject::connect(pause, &QPushButton::clicked, [&] { ++pauses; });
    QObject::connect(start, &QPushButton::clicked, [&] { ++starts; });

    // The exceptions are set before the hold starts, and they let only the pause button through.
    form->setHoldExceptions({pause});
    ASSERT_TRUE(form->stoppableProgress(1, 3));
    QTest::mouseClick(pause, Qt::LeftButton);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(starts, 0);
    // Keys reach the admitted button only; Esc still stops the command.
    start->setFocus();
    // Keys pressed on a widget that is not admitted are dropped, even when that widget has focus.
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_EQ(starts, 0);
    QTest::keyClick(pause, Qt::Key_Space);
    EXPECT_EQ(pauses, 2);
    EXPECT_TRUE(form->stoppableProgress(2, 3));
    // Escape on the admitted button still stops the command: the third step and the end both
    // return false.
    QTest::keyClick(pause, Qt::Key_Escape);
    EXPECT_FALSE(form->stoppableProgress(3, 3));
    EXPECT_FALSE(form->stoppableProgress(0, 0));

    // An empty list closes the door again; a destroyed widget drops out by itself.
    form->setHoldExceptions({});
    ASSERT_TRUE(form->stoppableProgress(1, 2));
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pauses, 2);
    form->setHoldExceptions({start});
    // The only listed widget is deleted while the hold is on. The pause button stays blocked, and
    // the window must not touch the deleted pointer.
    delete start;
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pauses, 2);
    // Ending with no stop returns true and lifts the hold, so the next click on pause goes
    // through.
    EXPECT_TRUE(form->stoppableProgress(0, 0));
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pauses, 3);
}

TEST_F(MainFormTest, ABatchRunGreysTheProjectCommandsAndBringsThemBack)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    form->show();
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    // Refreshing after the open gives a baseline in which the five project commands are enabled.
    form->updateCommandStates();
    const QStringList commands{QStringLiteral("File_NewProject"), QStringLiteral("File_OpenProject"),
                               QStringLiteral("File_SaveProject"), QStringLiteral("File_SaveASProject"),
                               QStringLiteral("File_CloseProject")};
    // A command something else switched on stays as it was after the run; one that was off
    // stays off.
    form->action(QStringLiteral("File_ImportExcel"))->setEnabled(true);
    form->action(QStringLiteral("File_ExportExcel"))->setEnabled(true);
    form->action(QStringLiteral("File_SaveAsVolume"))->setEnabled(false);
    for (const QString &name : commands)
        ASSERT_TRUE(form->action(name)->isEnabled()) << qPrintable(name);

    // While a batch runs, the project commands, import and the reopen menu are greyed, but export
    // of the shown table stays enabled.
    form->setBatchRunning(true);
    EXPECT_TRUE(form->batchRunning());
    for (const QString &name : commands)
        EXPECT_FALSE(form->action(name)->isEnabled()) << qPrintable(name);
    EXPECT_FALSE(form->action(QStringLiteral("File_ImportExcel"))->isEnabled());
    EXPECT_FALSE(form->menu(QStringLiteral("重新打开工程"))->isEnabled());
    // Exporting the shown table does not touch the project.
    EXPECT_TRUE(form->action(QStringLiteral("File_ExportExcel"))->isEnabled());
    // A state update meanwhile does not bring them back, and the window does not close.
    form->updateCommandStates();
    for (const QString &name : commands)
        EXPECT_FALSE(form->action(name)->isEnabled()) << qPrintable(name);
    EXPECT_FALSE(form->close());

    // Ending the run restores each command to its state before the run: import is on again and
    // Save As Volume stays off.
    form->setBatchRunning(false);
    for (const QString &name : commands)
        EXPECT_TRUE(form->action(name)->isEnabled()) << qPrintable(name);
    EXPECT_TRUE(form->action(QStringLiteral("File_ImportExcel"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("File_SaveAsVolume"))->isEnabled());
    EXPECT_TRUE(form->menu(QStringLiteral("重新打开工程"))->isEnabled());
}

TEST_F(MainFormTest, ToggleCommands)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    form->show();
    QAction *tree = form->action(QStringLiteral("Windows_SetExtWindows"));
    // Each call flips the tree window. The first call checks the action and sets one caption, and
    // the second call sets the other caption.
    form->Windows_SetExtWindows();
    EXPECT_EQ(tree->text(), QStringLiteral("显示目录窗口"));
    EXPECT_TRUE(tree->isChecked());
    form->Windows_SetExtWindows();
    EXPECT_EQ(tree->text(), QStringLiteral("关闭目录窗口"));

    // The window was shown, so the toolbar was visible before this toggle hid it and unchecked its
    // action.
    form->N_Visb_FileBar();
    EXPECT_FALSE(form->tlbMainToolBar()->isVisible());
    EXPECT_FALSE(form->action(QStringLiteral("N_Visb_FileBar"))->isChecked());

    EXPECT_FALSE(form->action(QStringLiteral("System_SetSuPerMan"))->isVisible()); // not set at start
    // The template-manager action is hidden at start. Toggling it sets SuperMan in the settings
    // and switches the caption to the leave text.
    form->System_SetSuPerMan();
    EXPECT_TRUE(form->appIni().SuperMan);
    EXPECT_EQ(form->action(QStringLiteral("System_SetSuPerMan"))->text(), QStringLiteral("退出模板管理员(&S)"));
}

TEST_F(MainFormTest, HelpMenuListsDocumentsOfThePluginFolder)
{
    // The plugin folder under the help path is filled with two document files, a text file, a
    // folder with a document, and a folder whose name begins with digits.
    const QString plugin = dirs->HelpPath() + QStringLiteral("/插件");
    QDir().mkpath(plugin + QStringLiteral("/10文规程"));
    QDir().mkpath(plugin + QStringLiteral("/混凝土"));
    // Each QFile is a temporary that is opened for writing and destroyed at the end of its
    // statement, which leaves an empty file behind.
    QFile(plugin + QStringLiteral("/b规范.pdf")).open(QIODevice::WriteOnly);
    QFile(plugin + QStringLiteral("/a规范.CHM")).open(QIODevice::WriteOnly);
    QFile(plugin + QStringLiteral("/说明.txt")).open(QIODevice::WriteOnly);
    QFile(plugin + QStringLiteral("/10文规程/skip.pdf")).open(QIODevice::WriteOnly);
    QFile(plugin + QStringLiteral("/混凝土/c.CHL")).open(QIODevice::WriteOnly);

    FakeProjects projects;
    auto form = makeForm(&projects);
    QMenu *m = form->menu(QStringLiteral("规程资料(&D)"));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isEnabled());
    // Three entries are expected: the two document files, sorted by name with accelerators &0 and
    // &1, and then the folder that holds a document. The text file and the digit-named folder are
    // not listed.
    ASSERT_EQ(form->HelpFileNameS().size(), 3);
    QStringList captions;
    for (QAction *a : m->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("a规范(&0)"), QStringLiteral("b规范(&1)"),
                                     QStringLiteral("混凝土")}));
}

TEST_F(MainFormTest, NewProjectCopiesTheTemplateToTheUntitledFile)
{
    FakeProjects projects;
    auto form = makeForm(&projects);
    // With no template in the app folder, an error names the expected path between carriage
    // returns, and nothing is opened.
    form->File_NewProject();
    EXPECT_EQ(rec.last().text, QStringLiteral("新建文件时发生错误:没找到 \r") + dirs->AppPath()
                                   + QStringLiteral("/projectmodule.psm\r 请检查模板文件夹."));
    EXPECT_TRUE(projects.opened.isEmpty());

    tmp.write(QStringLiteral("root/support/projectmodule.psm"), "template");
    // An earlier untitled file already sits in TEMP. It must survive as 无标题.bak while the template
    // is copied over 无标题.PST.
    tmp.write(QStringLiteral("root/TEMP/无标题.PST"), "earlier untitled");
    form->File_NewProject();
    const QString untitled = dirs->TempPath() + QStringLiteral("/无标题.PST");
    ASSERT_EQ(projects.opened, QStringList{untitled});
    EXPECT_EQ(test::readAll(untitled), QByteArray("template"));
    EXPECT_EQ(test::readAll(dirs->TempPath() + QStringLiteral("/无标题.bak")), QByteArray("earlier untitled"));
    EXPECT_EQ(form->windowTitle(), AppInfo::openProjectTitle(untitled));
    // After the new project has opened, the window expects this flag to be clear.
    EXPECT_FALSE(form->WhileDoUpdateAre); // taken by the after-open step

    // A single volume template is used without asking.
    projects.opened.clear();
    // A single template in root/Volume becomes the source of the new project instead of the
    // support template.
    tmp.write(QStringLiteral("root/Volume/组卷.psm"), "volume template");
    form->File_NewProject();
    EXPECT_EQ(test::readAll(untitled), QByteArray("volume template"));
}
