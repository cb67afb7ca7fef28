// A child process for the kill test: opens a project, then adds a row and saves, over and
// over, until it is killed. Its argument is the project file.
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "base/TDirServer.h"
#include "store/TFileServer.h"

#include <QCoreApplication>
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
