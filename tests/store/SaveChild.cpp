// A child process for the kill test: opens a project, then adds a row and saves, over and
// over, until it is killed. Its argument is the project file. With a second argument "backup"
// it instead makes the dated copy of one day after another, starting that many days (the third
// argument) after 2026-01-01.
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "base/TDirServer.h"
#include "store/TFileServer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace lumora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString project = QString::fromLocal8Bit(argv[1]);
    if (argc >= 4 && QByteArray(argv[2]) == "backup") {
        const QDate first = QDate(2026, 1, 1).addDays(QByteArray(argv[3]).toInt());
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (int i = 0;; ++i) {
            if (!TFileServer::dailyBackup(project, first.addDays(i)))
                return 5;
        }
    }
    const QString root = QFileInfo(project).absolutePath() + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/support"));
    TDirServer dirs(root + QStringLiteral("/support"));
    TFileServer server(dirs, nullptr);
    if (!server.OpenProject(project))
        return 3;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        server.PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:v)"), {{"v", QString::number(i)}});
        if (!server.File_SaveProject(false, false))
            return 4;
    }
}
