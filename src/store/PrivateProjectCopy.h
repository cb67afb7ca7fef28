#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/TreeReader.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace lumora {

// A project or template library opened for reading without touching its file, for the
// command-line forms that list, check or print one.
//
// The file is read where it lies, through a read-only connection that takes no lock and makes
// no journal beside it (SQLite's "immutable"): nothing is copied and nothing next to the file
// changes. A file larger than kMaxFileSize is refused before anything is read. Only a project
// of an older schema, which must be upgraded before it can be read like a current one, is
// copied into a scratch folder first (when the folder's file system has room for it) and the
// copy upgraded; the scratch folder goes with the object.
class PrivateProjectCopy
{
public:
    // The largest project or library file the program reads. The 5,000-table test project holds
    // about 50 MB of documents; a file beyond this is taken as not one of ours.
    static constexpr qint64 kMaxFileSize = 2LL * 1024 * 1024 * 1024;

    // `key` is the key the file is encrypted with: the program's key for every real file; an
    // empty key opens a plain database (tests and the fuzz harness only).
    explicit PrivateProjectCopy(const QString &key = db::kDatabasePassword) : mKey(key) {}

    // Opens a project: the file itself, brought to the current schema (see upgrade()) and its
    // version checked. False with the reason in `error` when the file is missing, too large,
    // not a project of ours, of an older version or damaged.
    bool open(const QString &projectFile, QString *error);
    // The same for a template library: it must describe itself (D_ModelInfo) and hold a tree;
    // no upgrade, no version check.
    bool openLibrary(const QString &libraryFile, QString *error);

    // Opens a project or, for a file ending in .mdb, a template library, and reads its tree
    // (two passes for a project, one for a library). False with the reason in `error`.
    bool openTree(const QString &file, QList<store::TreeRow> *rows, QString *error);
    // True when the file opened by openTree was a template library.
    bool isLibrary() const { return mLibrary; }

    // Opens the file itself, read-only, after checking that it exists and is not larger than
    // kMaxFileSize; nothing else. False with the reason in `error`.
    bool openFile(const QString &file, QString *error);
    // Brings the project opened by openFile to the current schema. A file that has it is left
    // as it is and read where it lies. An older one is copied into the scratch folder, and the
    // copy opened and upgraded: refused, before copying, when the scratch folder's file system
    // has not room for the copy. False with the reason in `error`.
    bool upgrade(QString *error);
    // True when the connection reads a private copy rather than the file itself.
    bool isCopy() const { return mCopy; }

    db::Connection &connection() { return mConnection; }

private:
    QString mKey;
    QString mFile;
    QTemporaryDir mScratch;
    bool mLibrary = false;
    bool mCopy = false;
    db::Connection mConnection;
};

} // namespace lumora
