// Writes the seed databases of fuzz_project_db into the folder given (scripts/fuzz runs it before
// that target): the seeds are made by the program's own schema code rather than kept as files.
#include "ProjectDbSeeds.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_project_db_seeds FOLDER\n");
        return 2;
    }
    QString error;
    if (!lumora::fuzzseeds::writeProjectDbSeeds(args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
