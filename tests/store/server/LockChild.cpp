// A child process for the lock tests: a program that opens a server project, takes the lock of
// one table and then waits until it is killed. Arguments: the connection string, the project
// schema and the node ID. Prints "locked" once it holds the lock.
#include "platform/db/Connection.h"
#include "platform/db/ServerAddress.h"
#include "store/server/TableLocks.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace lumora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QString error;
    const db::ServerAddress address = db::ServerAddress::fromConninfo(QString::fromLocal8Bit(argv[1]), &error);
    db::Connection project;
    if (!project.openServer(address, QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "%s\n", project.lastError().toLocal8Bit().constData());
        return 1;
    }
    auto locks = store::server::makeServerTableLocks(project);
    store::server::TableLocks::Holder holder;
    if (!locks->acquire(QByteArray(argv[3]).toLongLong(), &holder, &error))
        return 1;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
