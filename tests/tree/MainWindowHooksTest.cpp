/*
 * Tests of how the main window drives a project service. Opening and closing must emit
 * projectOpened and projectClosed. The recent-tables menu must be enabled only while a project is
 * open. pendingEditCommitter must run before each save and close. A commit that fails must stop
 * save, close and quitting, with the service never reached. CountingProjects stands in for the
 * service and only records open state, file name and saves. The fixture builds the folder server,
 * settings and window over a temporary folder, with messages captured by the recorder.
 */
#include "platform/MessageRecorder.h"
#include "base/ProjectFileService.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "shell/ui/TMainForm.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>

using namespace lumora;

namespace {

// A project service that only counts what the main window asks of it.
class CountingProjects : public ProjectFileService
{
public:
    // Always succeeds, so each test sees only the window's own handling.
    bool OpenProject(const QString &fileName) override
    {
        open = true;
        file = fileName;
        return true;
    }
    // Every save is counted. A save with close set also clears open, so after File_CloseProject
    // the window's view of the project ends.
    bool File_SaveProject(bool, bool close) override
    {
        ++saves;
        if (close)
            open = false;
        return true;
    }
    bool File_SaveASProject() override { return true; }
    bool File_BackSaveProject() override { return true; }
    bool isNewFile() const override { return false; }
    bool isProjectOpen() const override { return open; }
    QString projectFileName() const override { return open ? file : QString(); }
    db::Connection *projectConnection() const override { return nullptr; }
    void setBackingUp(bool) override {}

    bool open = false;
    int saves = 0;
    QString file;
};

// The hooks through which the document tree window follows the main window: the open and close
// signals, and the table store that runs before every save and close.
class MainWindowHooksTest : public ::testing::Test
{
protected:
    // The support folder must exist before TDirServer is given it. The settings need
    // dirs->SysPath() and are then handed to the window by move.
    void SetUp() override
    {
        QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
        dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
        auto ini = std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1000,
                                             dirs->SysPath());
        form = std::make_unique<TMainForm>(*dirs, std::move(ini), &projects);
        // Counts each call and returns commitSucceeds, so a test can make storing the open table
        // fail.
        form->pendingEditCommitter = [this] {
            ++commits;
            return commitSucceeds;
        };
    }

    // Members are destroyed in reverse order. The form therefore goes before projects, which it
    // points to, and before dirs and tmp. scope is destroyed before rec.
    test::TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
    std::unique_ptr<TDirServer> dirs;
    CountingProjects projects;
    std::unique_ptr<TMainForm> form;
    int commits = 0;
    bool commitSucceeds = true;
};

} // namespace

TEST_F(MainWindowHooksTest, OpenAndCloseAreSignalled)
{
    QSignalSpy opened(form.get(), &TMainForm::projectOpened);
    QSignalSpy closed(form.get(), &TMainForm::projectClosed);
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(closed.count(), 0);
    form->File_CloseProject();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(projects.open);
}

TEST_F(MainWindowHooksTest, TheRecentTablesMenuIsOfferedWhileAProjectIsOpen)
{
    QMenu *tables = form->menu(QStringLiteral("重新打开表格"));
    ASSERT_NE(tables, nullptr);
    EXPECT_FALSE(tables->isEnabled());
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    EXPECT_TRUE(tables->isEnabled());
    form->File_CloseProject();
    EXPECT_FALSE(tables->isEnabled());
}

TEST_F(MainWindowHooksTest, TheOpenTableIsStoredBeforeSaveAndClose)
{
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    // Reset after opening, so that only the save and the close are counted: one commit and one
    // save each.
    commits = 0;
    form->File_SaveProject();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(projects.saves, 1);
    form->File_CloseProject();
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(projects.saves, 2);
}

TEST_F(MainWindowHooksTest, ATableThatCannotBeStoredStopsSaveCloseAndQuit)
{
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/A.PST")));
    QSignalSpy closed(form.get(), &TMainForm::projectClosed);
    commitSucceeds = false;

    form->File_SaveProject();
    EXPECT_EQ(projects.saves, 0);

    form->File_CloseProject();
    EXPECT_EQ(projects.saves, 0);
    EXPECT_TRUE(projects.open);
    EXPECT_EQ(closed.count(), 0);

    // A QCloseEvent starts accepted, so isAccepted() being false shows the window refused to
    // close.
    QCloseEvent event;
    QCoreApplication::sendEvent(form.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(projects.saves, 0);
}
