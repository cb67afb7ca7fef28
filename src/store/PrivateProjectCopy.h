#pragma once

#include "platform/db/Connection.h"
#include "store/TreeReader.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace lumora {

// A project opened for reading without touching its file: the file is copied into a scratch
// folder, the copy is opened with the program's key, brought to the current schema and its
// version checked. The scratch folder goes with the object. For the command-line forms that
// list, check or print a project.
class PrivateProjectCopy
{
public:
    // False with the reason in `error` when the file is missing, not a project of ours, of an
    // older version or damaged.
    bool open(const QString &projectFile, QString *error);
    // The same for a template library: copied and opened, and it must describe itself
    // (D_ModelInfo) and hold a tree; no upgrade, no version check.
    bool openLibrary(const QString &libraryFile, QString *error);

    // Opens a project or, for a file ending in .mdb, a template library, and reads its tree
    // (two passes for a project, one for a library). False with the reason in `error`.
    bool openTree(const QString &file, QList<store::TreeRow> *rows, QString *error);
    // True when the file opened by openTree was a template library.
    bool isLibrary() const { return mLibrary; }

    db::Connection &connection() { return mConnection; }

private:
    bool openCopy(const QString &file, QString *error);

    QTemporaryDir mScratch;
    bool mLibrary = false;
    db::Connection mConnection;
};

} // namespace lumora
