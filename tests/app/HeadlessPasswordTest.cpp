// The commands without a window on a project the clerk protected: the real program, run as a
// separate process without a terminal, given the password through LUMORA_PROJECT_PASSWORD (or
// not at all). Only the right password shows anything of the project.
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectPassword.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace lumora;

namespace {

struct ProgramRun
{
    int code = -1;
    QString out;
    QString err;
};

// Runs the program in a session of its own (no controlling terminal to ask on), with the
// password variable set to `password` (raw bytes) or unset.
ProgramRun runProgram(const QStringList &args, const std::optional<QByteArray> &password)
{
    QProcess p;
    // The environment is set in the child itself: a QProcessEnvironment holds text only, and
    // the password may be bytes that are not.
    const QByteArray bytes = password.value_or(QByteArray());
    const bool set = password.has_value();
    p.setChildProcessModifier([bytes, set] {
        ::setsid();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("LUMORA_PROJECT_PASSWORD");
        if (set)
            ::setenv("LUMORA_PROJECT_PASSWORD", bytes.constData(), 1);
    });
    p.start(QStringLiteral(LUMORA_PROGRAM), args);
    p.closeWriteChannel();
    ProgramRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class HeadlessPassword : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = tmp.file(QStringLiteral("受保护.PST"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/support/projectmodule.psm"), project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection c;
        ASSERT_TRUE(c.open(project, db::kDatabasePassword));
        ASSERT_TRUE(c.exec(QStringLiteral("delete from T_User")));
        ASSERT_TRUE(c.exec(QStringLiteral("insert into T_User (ID, UserName, userPassword, isUsePassword) "
                                          "values (0, 'Admin', :pw, 'T')"),
                           {{"pw", ProjectPassword::hash(QStringLiteral("正确密码"))}}));
        c.close();

        // What the project holds, listed with the right password: none of it may show otherwise.
        const ProgramRun open = runProgram({QStringLiteral("--list"), project}, QByteArray("正确密码"));
        ASSERT_EQ(open.code, 0) << qPrintable(open.err);
        for (const QString &line : open.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString name = line.section(QLatin1Char('\t'), 4);
            if (name.size() >= 2)
                names << name;
        }
        ASSERT_FALSE(names.isEmpty());
    }

    test::TempDir tmp;
    QString project;
    QStringList names;
};

struct Refusal
{
    const char *name;
    std::optional<QByteArray> password;
};

TEST_F(HeadlessPassword, AWrongMissingEmptyOrInvalidPasswordShowsNothing)
{
    const Refusal refusals[] = {
        {"missing", std::nullopt},
        {"wrong", QByteArray("错误密码")},
        {"empty", QByteArray()},
        {"blanks", QByteArray("   ")},
        {"not valid text", QByteArray("\xff\xfe\xc3")},
    };
    const QByteArray before = test::readAll(project);
    for (const Refusal &r : refusals) {
        for (const char *command : {"--list", "--check", "--export-pdf", "--info"}) {
            SCOPED_TRACE(std::string(r.name) + " " + command);
            const QString pdf = tmp.file(QStringLiteral("out.pdf"));
            QStringList args{QString::fromLatin1(command), project};
            if (args.first() == QStringLiteral("--export-pdf"))
                args << pdf;
            const ProgramRun run = runProgram(args, r.password);
            EXPECT_EQ(run.code, 1);
            EXPECT_TRUE(run.err.contains(QStringLiteral("密码错误"))) << qPrintable(run.err);
            for (const QString &name : names) {
                EXPECT_FALSE(run.out.contains(name)) << qPrintable(name);
                EXPECT_FALSE(run.err.contains(name)) << qPrintable(name);
            }
            EXPECT_FALSE(QFileInfo::exists(pdf));
            if (args.first() == QStringLiteral("--check"))
                EXPECT_TRUE(run.out.contains(QStringLiteral("文件结构完好"))) << qPrintable(run.out);
            if (args.first() == QStringLiteral("--info"))
                EXPECT_TRUE(run.out.trimmed().isEmpty()) << qPrintable(run.out);
        }
    }
    EXPECT_EQ(test::readAll(project), before);
}

TEST_F(HeadlessPassword, TheRightPasswordOpensEveryCommand)
{
    const ProgramRun check = runProgram({QStringLiteral("--check"), project}, QByteArray("正确密码"));
    EXPECT_EQ(check.code, 0) << qPrintable(check.out + check.err);
    const QString pdf = tmp.file(QStringLiteral("全部.pdf"));
    const ProgramRun print = runProgram({QStringLiteral("--export-pdf"), project, pdf}, QByteArray(" 正确密码 "));
    EXPECT_FALSE(print.err.contains(QStringLiteral("密码错误")));
    const ProgramRun info = runProgram({QStringLiteral("--info"), project}, QByteArray("正确密码"));
    EXPECT_EQ(info.code, 0) << qPrintable(info.err);
    EXPECT_FALSE(info.out.trimmed().isEmpty());
    EXPECT_FALSE(info.err.contains(QStringLiteral("密码错误")));
}

} // namespace
