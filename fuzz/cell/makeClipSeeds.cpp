// Writes the seed clips of fuzz_cell_clip into the folder given (scripts/fuzz runs it before that
// target): the seeds are made by the program's own copy code rather than kept as files.
#include "ClipSeeds.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_clip_seeds FOLDER\n");
        return 2;
    }
    QString error;
    if (!lumora::fuzzseeds::writeClipSeeds(args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
