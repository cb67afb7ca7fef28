// What the clerk reads when something goes wrong is Chinese in the system's words; technical
// detail (a database's or a reader's own words) may only follow on a line of its own. Driven
// through the window (opening files that are not projects) and through the program's commands
// without a window.
#include "ProgramFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "shell/ui/TMainForm.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace lumora;

namespace {

// True when the first line of `text`, once `path` is taken out of it, is Chinese: it holds
// Chinese characters and no English word.
bool firstLineIsChinese(const QString &text, const QString &path)
{
    QString first = text.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    first.remove(path);
    // The system's own numbered errors ("Error1002,…", naming the mdac driver) keep their
    // original wording.
    first.remove(QRegularExpression(QStringLiteral("^Error\\d+")));
    first.remove(QStringLiteral("mdac"));
    static const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return first.contains(cjk) && !first.contains(word);
}

class ClerkMessages : public test::ProgramFixture
{
};

struct BadProject
{
    const char *name;
    std::function<void(const QString &path)> make;
};

const BadProject kBadProjects[] = {
    {"not a database", [](const QString &path) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(QByteArray(8192, 'x'));
     }},
    {"a database of ours without the tree", [](const QString &path) {
         db::Connection c;
         ASSERT_TRUE(c.open(path, db::kDatabasePassword, db::Connection::OpenMode::Create));
         ASSERT_TRUE(c.exec(QStringLiteral("create table D_VerInfo (VersionName text)")));
     }},
};

TEST_F(ClerkMessages, OpeningWhatIsNotAProjectIsToldInChinese)
{
    for (const BadProject &bad : kBadProjects) {
        SCOPED_TRACE(bad.name);
        const QString path = tmp.file(QString::fromUtf8(bad.name) + QStringLiteral(".PST"));
        bad.make(path);
        rec.clear();
        EXPECT_FALSE(program->mainForm().OpenProject(path));
        ASSERT_FALSE(rec.messages().isEmpty());
        for (const MsgRequest &m : rec.messages())
            EXPECT_TRUE(firstLineIsChinese(m.text, path)) << qPrintable(m.text);
    }
}

TEST_F(ClerkMessages, CommandsWithoutAWindowAnswerInChinese)
{
    for (const BadProject &bad : kBadProjects) {
        const QString path = tmp.file(QString::fromUtf8(bad.name) + QStringLiteral(".PST"));
        bad.make(path);
        for (const char *command : {"--list", "--check", "--export-pdf"}) {
            SCOPED_TRACE(std::string(bad.name) + " " + command);
            QStringList args{QString::fromLatin1(command), path};
            if (args.first() == QStringLiteral("--export-pdf"))
                args << tmp.file(QStringLiteral("out.pdf"));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("LUMORA_PROJECT_PASSWORD"), QStringLiteral("x"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(LUMORA_PROGRAM), args);
            ASSERT_TRUE(p.waitForFinished(120000));
            EXPECT_EQ(p.exitCode(), 1);
            const QString said = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
            ASSERT_FALSE(said.isEmpty());
            EXPECT_TRUE(firstLineIsChinese(said, path)) << qPrintable(said);
        }
    }
    // A table file that is not one.
    const QString cll = tmp.write(QStringLiteral("坏表.CLL"), QByteArray("XUZ\x16garbage", 11));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LUMORA_PROGRAM), {QStringLiteral("--export-pdf"), cll, tmp.file(QStringLiteral("x.pdf"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString said = QString::fromUtf8(p.readAllStandardError()).trimmed();
    EXPECT_TRUE(firstLineIsChinese(said, cll)) << qPrintable(said);
}

} // namespace
