// A child process for the kill test: cleans the images of every table of a project, over and
// over (after the first run every table is still written back), until it is killed. Its
// argument is the project's working copy.
#include "base/TDirServer.h"
#include "batch/BatchRunner.h"
#include "batch/ImageCleanupJob.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/TNodeServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace lumora;
using namespace lumora::batch;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString root = QFileInfo(project).absolutePath() + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/support"));
    TDirServer dirs(root + QStringLiteral("/support"));
    TNodeServer nodes(dirs, nullptr);
    if (!nodes.PJFileConn.open(project, db::kDatabasePassword))
        return 3;
    const QList<int> tables = ImageCleanupJob::tables(nodes);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        ImageCleanupJob job;
        BatchRunner runner(nodes, false);
        runner.verifyStores = true;
        runner.groupMillis = 250;
        const BatchSummary s = runner.run(tables, job);
        if (!s.failure.isEmpty())
            return 4;
    }
}
