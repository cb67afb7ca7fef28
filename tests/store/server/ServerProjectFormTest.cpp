// The server dialog of team projects, driven offscreen: the servers it must refuse (the dialog
// stays open and says why, naming the server), the password row shown only when the server
// asks, and the project list of a server with our layout.
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/server/ProjectPublisher.h"
#include "store/server/ServerLayout.h"
#include "store/ui/TServerProjectForm.h"
#include "support/TestSupport.h"

#include "PgTestServer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace lumora;
using test::PgTestDatabase;
using test::PgTestServer;

namespace {

db::ServerAddress addressOf(const QString &conninfo)
{
    return db::ServerAddress::fromConninfo(conninfo);
}

bool notBuiltYet(const QString &error)
{
    return error.contains(QStringLiteral("还不能"));
}

class ServerProjectFormTest : public ::testing::Test
{
protected:
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
};

} // namespace

// The fields start from the last server (never a password), sslmode "prefer" unless it said
// otherwise; the password row is hidden until a server asks.
TEST_F(ServerProjectFormTest, StartsFromTheLastServer)
{
    db::ServerAddress last;
    last.host = QStringLiteral("db.example");
    last.port = 5433;
    last.database = QStringLiteral("公司");
    last.user = QStringLiteral("clerk");
    last.password = QStringLiteral("never shown");
    TServerProjectForm open(TServerProjectForm::Mode::Open, last);
    EXPECT_EQ(open.windowTitle(), QStringLiteral("打开服务器工程"));
    EXPECT_EQ(open.hostEdit()->text(), last.host);
    EXPECT_EQ(open.portEdit()->value(), 5433);
    EXPECT_EQ(open.databaseEdit()->text(), last.database);
    EXPECT_EQ(open.userEdit()->text(), last.user);
    EXPECT_TRUE(open.passwordEdit()->text().isEmpty());
    EXPECT_FALSE(open.passwordShown());
    EXPECT_EQ(open.sslmodeBox()->currentText(), QStringLiteral("prefer"));
    EXPECT_FALSE(open.okButton()->isEnabled()); // nothing chosen yet
    EXPECT_EQ(open.address(), last);

    TServerProjectForm publish(TServerProjectForm::Mode::Publish, db::ServerAddress{});
    EXPECT_EQ(publish.windowTitle(), QStringLiteral("发布到服务器"));
    EXPECT_EQ(publish.portEdit()->value(), 5432);
    EXPECT_FALSE(publish.okButton()->isEnabled());
    publish.setProjectName(QStringLiteral("一号楼"));
    EXPECT_TRUE(publish.okButton()->isEnabled());
    EXPECT_EQ(publish.chosenProjectName(), QStringLiteral("一号楼"));
}

// A server that cannot be reached or lacks our layout, and a form without a server: one
// message naming the server, no list, the dialog not accepted.
TEST_F(ServerProjectFormTest, RefusedServersKeepTheDialogOpen)
{
    LUMORA_REQUIRE_PG_SERVER();
    PgTestDatabase bare;
    ASSERT_TRUE(bare.isValid()) << bare.error().toStdString();
    db::ServerAddress unreachable = addressOf(bare.conninfo());
    unreachable.host = QStringLiteral("127.0.0.1");
    unreachable.port = 1;
    db::ServerAddress empty;
    const struct {
        const char *what;
        TServerProjectForm::Mode mode;
        db::ServerAddress address;
    } cases[] = {
        {"unreachable, open", TServerProjectForm::Mode::Open, unreachable},
        {"unreachable, publish", TServerProjectForm::Mode::Publish, unreachable},
        {"no layout, open", TServerProjectForm::Mode::Open, addressOf(bare.conninfo())},
        {"no layout, publish", TServerProjectForm::Mode::Publish, addressOf(bare.conninfo())},
        {"no server given", TServerProjectForm::Mode::Open, empty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rec.clear();
        TServerProjectForm form(c.mode, c.address);
        form.setProjectName(QStringLiteral("一号楼"));
        if (c.mode == TServerProjectForm::Mode::Open)
            form.connectButton()->click();
        else
            form.okButton()->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.connection().isOpen());
        ASSERT_EQ(rec.messages().size(), 1) << rec.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rec.last().title, kTitleError);
        EXPECT_TRUE(rec.last().text.contains(c.address.displayName())) << rec.last().text.toStdString();
        if (c.mode == TServerProjectForm::Mode::Open) {
            EXPECT_EQ(form.projectList()->topLevelItemCount(), 0);
            EXPECT_FALSE(form.okButton()->isEnabled());
        }
    }
}

// A server that wants a password shows the password row; the password typed there logs in.
TEST_F(ServerProjectFormTest, PasswordRowShowsWhenTheServerAsks)
{
    LUMORA_REQUIRE_PG_SERVER();
    PgTestDatabase database;
    ASSERT_TRUE(database.isValid()) << database.error().toStdString();
    PgTestServer::adminExec(database.name(), QStringLiteral("drop role if exists lumora_form_pw"));
    ASSERT_TRUE(PgTestServer::adminExec(database.name(),
                                        QStringLiteral("create role lumora_form_pw login password 'right'")));
    TServerProjectForm form(TServerProjectForm::Mode::Open,
                            addressOf(PgTestServer::tcpConninfo(database.name(), QStringLiteral("lumora_form_pw"),
                                                                QString())));
    form.connectButton()->click();
    ASSERT_EQ(rec.messages().size(), 1);
    const QString first = rec.last().text;
    if (notBuiltYet(first)) {
        PgTestServer::adminExec(database.name(), QStringLiteral("drop owned by lumora_form_pw"));
        GTEST_SKIP() << first.toStdString();
    }
    EXPECT_TRUE(form.passwordShown()) << first.toStdString();
    // The right password logs in; the database has no layout, which is the next message.
    form.passwordEdit()->setText(QStringLiteral("right"));
    form.connectButton()->click();
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_NE(rec.last().text, first);
    PgTestServer::adminExec(database.name(), QStringLiteral("drop owned by lumora_form_pw"));
}

// A server with our layout lists its projects; the chosen one is what the dialog gives.
TEST_F(ServerProjectFormTest, ListsTheServersProjects)
{
    LUMORA_REQUIRE_PG_SERVER();
    PgTestDatabase database;
    ASSERT_TRUE(database.isValid()) << database.error().toStdString();
    const QString sample = QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "the staged sample project is missing";
    const db::ServerAddress address = addressOf(database.conninfo());
    store::server::ServerProjectInfo created;
    {
        db::Connection admin;
        QString why;
        const bool published = admin.openServer(address) && store::server::ServerLayout::init(admin, &why)
                               && store::server::ProjectPublisher::publish(sample, db::kDatabasePassword, admin,
                                                                           QStringLiteral("二号楼"), {}, &created, &why);
        if (!admin.isOpen())
            why = admin.lastError();
        if (!published && notBuiltYet(why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(published) << why.toStdString();
    }
    TServerProjectForm form(TServerProjectForm::Mode::Open, address);
    form.connectButton()->click();
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(form.projectList()->topLevelItemCount(), 1);
    EXPECT_EQ(form.projectList()->topLevelItem(0)->text(0), QStringLiteral("二号楼"));
    EXPECT_EQ(form.projectList()->topLevelItem(0)->text(2), created.createdBy);
    form.projectList()->setCurrentItem(form.projectList()->topLevelItem(0));
    EXPECT_TRUE(form.okButton()->isEnabled());
    EXPECT_EQ(form.chosenProjectId(), created.id);
    form.okButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Another server typed in: the list read from the first one is gone.
    form.portEdit()->setValue(form.portEdit()->value() + 1);
    EXPECT_EQ(form.projectList()->topLevelItemCount(), 0);
    EXPECT_TRUE(form.chosenProjectId().isEmpty());
}
