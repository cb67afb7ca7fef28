// A child process for the kill tests: replaces a company name in every table of a project and
// back again, over and over, until it is killed. Its argument is the project's working copy;
// with a second argument "clean" it cleans the images of every table instead, over and over
// (after the first run every table is still written back), with checked, grouped stores.
#include "base/TDirServer.h"
#include "batch/BatchRunner.h"
#include "batch/BatchScope.h"
#include "batch/ImageCleanupJob.h"
#include "batch/ReplaceJob.h"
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
    const bool clean = argc > 2 && QByteArray(argv[2]) == "clean";
    const QList<int> tables = clean ? ImageCleanupJob::tables(nodes) : BatchScope::project(nodes).all(BatchScope::isProjectTable);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    while (clean) {
        ImageCleanupJob job;
        BatchRunner runner(nodes, false);
        runner.verifyStores = true;
        runner.groupMillis = 250;
        if (!runner.run(tables, job).failure.isEmpty())
            return 4;
    }
    const QString a = QStringLiteral("甲建筑公司"), b = QStringLiteral("乙建筑公司");
    for (bool forth = true;; forth = !forth) {
        ReplaceJob job({{forth ? a : b, forth ? b : a, false}}, MatchOptions{});
        const BatchSummary s = BatchRunner(nodes, false).run(tables, job);
        if (!s.failure.isEmpty())
            return 4;
    }
}
