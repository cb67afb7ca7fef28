// The main window's team-project commands: "打开服务器工程..." and "发布到服务器..." in the File
// menu and their states, server projects in the title and the recent list, and the server
// dialog reached from the window with a server that refuses.
#include "platform/MessageRecorder.h"
#include "platform/db/ServerAddress.h"
#include "base/ProjectFileService.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "base/ui/TMru.h"
#include "shell/ui/TMainForm.h"
#include "store/server/ServerProjectEntry.h"
#include "store/ui/TServerProjectForm.h"
#include "support/ModalWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using namespace lumora;
using store::server::ServerProjectEntry;

namespace {

// A project file service that opens files and server projects on request.
class FakeTeamProjects : public ProjectFileService
{
public:
    bool OpenProject(const QString &fileName) override
    {
        server.reset();
        file = fileName;
        return true;
    }
    bool OpenServerProject(const db::ServerAddress &address, const QString &projectId) override
    {
        serverOpens << qMakePair(address, projectId);
        if (!serverOpenSucceeds)
            return false;
        server = ServerProjectEntry{address, projectId, QStringLiteral("一号楼")};
        file = server->name;
        return true;
    }
    bool File_SaveProject(bool, bool close) override
    {
        ++saves;
        if (close) {
            file.clear();
            server.reset();
        }
        return true;
    }
    bool File_SaveASProject() override { return true; }
    bool File_BackSaveProject() override { return true; }
    bool isNewFile() const override { return false; }
    bool isProjectOpen() const override { return !file.isEmpty(); }
    QString projectFileName() const override { return file; }
    db::Connection *projectConnection() const override { return nullptr; }
    void setBackingUp(bool) override {}
    bool isServerProject() const override { return server.has_value(); }
    QString projectDisplayName() const override { return server ? server->caption() : file; }
    QString recentEntry() const override { return server ? server->toText() : file; }
    bool confirmProjectPassword() override
    {
        ++passwordAsks;
        return passwordRight;
    }

    QString file;
    std::optional<ServerProjectEntry> server;
    bool serverOpenSucceeds = true;
    bool passwordRight = true;
    int saves = 0;
    int passwordAsks = 0;
    QList<QPair<db::ServerAddress, QString>> serverOpens;
};

db::ServerAddress someServer()
{
    db::ServerAddress a;
    a.host = QStringLiteral("db.example");
    a.port = 5433;
    a.database = QStringLiteral("acme");
    a.user = QStringLiteral("clerk");
    return a;
}

class MainFormServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
        QDir(tmp.path()).mkpath(QStringLiteral("root/User"));
        dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
    }

    std::unique_ptr<TMainForm> makeForm(ProjectFileService *projects)
    {
        auto ini = std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1000, dirs->SysPath());
        return std::make_unique<TMainForm>(*dirs, std::move(ini), projects);
    }

    bool enabled(TMainForm &form, const char *name)
    {
        return form.action(QString::fromLatin1(name))->isEnabled();
    }

    test::TempDir tmp;
    std::unique_ptr<TDirServer> dirs;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
};

} // namespace

// The two commands stand in the File menu after "打开工程" and "工程另存为"; publishing and the
// project password are for project files only.
TEST_F(MainFormServerTest, CommandsAndTheirStates)
{
    FakeTeamProjects projects;
    auto form = makeForm(&projects);
    QStringList captions;
    for (QAction *a : form->menu(QStringLiteral("文件(&F)"))->actions())
        captions << a->text();
    const int open = int(captions.indexOf(QStringLiteral("打开工程(&O)..")));
    const int saveAs = int(captions.indexOf(QStringLiteral("工程另存为")));
    EXPECT_EQ(captions.value(open + 1), QStringLiteral("打开服务器工程..."));
    EXPECT_EQ(captions.value(saveAs + 1), QStringLiteral("发布到服务器..."));

    const struct {
        const char *what;
        std::function<bool()> open;
        bool publish, password;
    } states[] = {
        {"nothing open", [] { return true; }, false, false},
        {"a project file", [&] { return form->OpenProject(QStringLiteral("/p/一号楼.PST")); }, true, true},
        {"a server project", [&] { return form->OpenServerProject(someServer(), QStringLiteral("p1")); }, false, false},
    };
    for (const auto &s : states) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.open());
        EXPECT_TRUE(enabled(*form, "File_OpenServerProject"));
        EXPECT_EQ(enabled(*form, "File_PublishToServer"), s.publish);
        EXPECT_EQ(enabled(*form, "System_StepPassword"), s.password);
        EXPECT_EQ(enabled(*form, "System_ClearPassword"), s.password);
    }
    // A batch run greys both, and gives them back.
    form->setBatchRunning(true);
    EXPECT_FALSE(enabled(*form, "File_OpenServerProject"));
    form->setBatchRunning(false);
    EXPECT_TRUE(enabled(*form, "File_OpenServerProject"));
}

// A server project is named "服务器: name (host/database)" in the title and the recent list; its
// entry there opens it again on its server.
TEST_F(MainFormServerTest, TitleAndRecentListNameTheServerProject)
{
    FakeTeamProjects projects;
    auto form = makeForm(&projects);
    ASSERT_TRUE(form->OpenServerProject(someServer(), QStringLiteral("p1")));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - [服务器: 一号楼 (db.example/acme)]")))
        << form->windowTitle().toStdString();
    const QString entry = form->recentProjects()->entry(0);
    EXPECT_TRUE(ServerProjectEntry::fromText(entry, nullptr)) << entry.toStdString();
    EXPECT_EQ(form->recentProjects()->itemAt(0)->text(), QStringLiteral("&0 服务器: 一号楼 (db.example/acme)"));
    // Kept in the settings at once, without a password.
    EXPECT_EQ(form->appIni().FileList[0], entry);

    form->File_SaveProject();
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("-[服务器: 一号楼 (db.example/acme)]")));
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/二号楼.PST")));
    EXPECT_EQ(form->recentProjects()->entry(1), entry);

    projects.serverOpens.clear();
    form->reopenRecentProject(1);
    ASSERT_EQ(projects.serverOpens.size(), 1);
    EXPECT_EQ(projects.serverOpens.first().first, someServer());
    EXPECT_EQ(projects.serverOpens.first().second, QStringLiteral("p1"));
    EXPECT_TRUE(projects.isServerProject());
}

// A server project that does not open leaves the project file that was open as it was.
TEST_F(MainFormServerTest, FailedServerOpenKeepsTheOpenProject)
{
    FakeTeamProjects projects;
    auto form = makeForm(&projects);
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/一号楼.PST")));
    const QString title = form->windowTitle();
    projects.serverOpenSucceeds = false;
    EXPECT_FALSE(form->OpenServerProject(someServer(), QStringLiteral("p1")));
    EXPECT_EQ(projects.file, QStringLiteral("/p/一号楼.PST"));
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_TRUE(form->Timer_BackPJFile()->isActive());
    EXPECT_TRUE(enabled(*form, "File_PublishToServer"));
}

// "打开服务器工程..." with a server that cannot be reached: the message names it, the dialog
// stays until cancelled, nothing opens, and the window goes on as before.
TEST_F(MainFormServerTest, UnreachableServerFromTheWindow)
{
    FakeTeamProjects projects;
    auto form = makeForm(&projects);
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/一号楼.PST")));
    bool seen = false;
    bool stayed = false;
    auto watch = test::whenShown<TServerProjectForm>(
        [&](TServerProjectForm *dialog) {
            dialog->hostEdit()->setText(QStringLiteral("127.0.0.1"));
            dialog->portEdit()->setValue(1);
            dialog->databaseEdit()->setText(QStringLiteral("acme"));
            dialog->connectButton()->click();
            stayed = dialog->isVisible();
            dialog->reject();
        },
        &seen);
    form->File_OpenServerProject();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.last().title, kTitleError);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("127.0.0.1/acme"))) << rec.last().text.toStdString();
    EXPECT_TRUE(projects.serverOpens.isEmpty());
    EXPECT_EQ(projects.file, QStringLiteral("/p/一号楼.PST"));
    EXPECT_TRUE(enabled(*form, "File_SaveProject"));
}

// "发布到服务器..." asks the project's password first and offers the file's name; a wrong
// password or a cancelled dialog publishes nothing.
TEST_F(MainFormServerTest, PublishAsksThePasswordAndOffersTheFilesName)
{
    FakeTeamProjects projects;
    auto form = makeForm(&projects);
    ASSERT_TRUE(form->OpenProject(QStringLiteral("/p/一号楼.PST")));

    projects.passwordRight = false;
    bool seen = false;
    auto none = test::whenShown<TServerProjectForm>([](TServerProjectForm *d) { d->reject(); }, &seen);
    form->File_PublishToServer();
    EXPECT_EQ(projects.passwordAsks, 1);
    EXPECT_FALSE(seen);
    none.reset();

    projects.passwordRight = true;
    QString offered;
    auto watch = test::whenShown<TServerProjectForm>(
        [&](TServerProjectForm *d) {
            offered = d->nameEdit()->text();
            d->reject();
        },
        &seen);
    form->File_PublishToServer();
    EXPECT_TRUE(seen);
    EXPECT_EQ(offered, QStringLiteral("一号楼"));
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
}
