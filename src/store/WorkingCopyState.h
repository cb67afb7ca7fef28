#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include "store/FileIdentity.h"

namespace lumora {

namespace db {
class Connection;
}

// The working copy's record of itself, kept in a small table inside the working copy
// (L_WorkingCopy: Name, Value) so that it travels with the file and changes only together with
// it. It says whether the program left the copy open (the program ended without closing the
// project) and which project file the copy belongs to.
//
// A copy belongs to a project file when it was made from that very file or last saved into it:
// the record holds a digest (BLAKE2b) of the project file's bytes at that moment, and a copy
// whose digest is not that of the project file now beside it was made from another file (a
// working copy of another project put in its place, or an older state of this one). Comparing
// the bytes makes no assumption about the project's content: two projects made from the same
// template share their whole tree, names and version rows, but never their file's bytes.
//
// A copy that belongs to its project file holds unsaved changes when its content (every table
// but this one, row by row: contentDigest) differs from the project file's as an open leaves
// it. That is measured only when a copy is found after a crash, so opens and saves pay nothing
// for it. While a save runs, the digest of the file about to become the project file is kept
// as pending, so a save cut off after the project file was replaced is still recognised.
//
// The table never reaches the project file: a save removes it from the compacted copy.
// Every write here is one committed transaction; failures return false with the reason.
class WorkingCopyState
{
public:
    struct Record {
        bool present = false;            // the copy carries a record (it was made by us)
        bool open = false;               // left open: the program ended without closing it
        QString projectFile;             // the project file's full name when the copy was made
        QByteArray projectDigest;        // the project file it was made from or saved to
        QByteArray pendingProjectDigest; // a save in progress: the file about to be the project
        FileIdentity projectIdentity;    // the project file's identity along with projectDigest

        // The digest of `projectFile` as recorded, when its identity now is the recorded one;
        // empty when it must be read.
        QByteArray trustedDigestOf(const QString &projectFile) const;
    };

    // The name of the table holding the record.
    static const QString kTable;

    // Reads the record; `present` is false when the copy has none (or it cannot be read).
    static Record read(db::Connection &connection);

    // A new working copy made from `projectFile`, whose bytes have `projectDigest`: marked
    // open.
    static bool markOpened(db::Connection &connection, const QString &projectFile,
                           const QByteArray &projectDigest, QString *error = nullptr,
                           const FileIdentity &identity = {});
    // A save is about to replace the project file with a file of digest `projectDigest`.
    static bool markSaving(db::Connection &connection, const QByteArray &projectDigest,
                           QString *error = nullptr);
    // The save replaced the project file: the pending digest becomes the record's, along with
    // the identity of the file now in the project's place (invalid: none recorded).
    static bool markSaved(db::Connection &connection, QString *error = nullptr,
                          const FileIdentity &identity = {});
    // The save did not replace the project file: the pending digest is dropped.
    static bool dropPending(db::Connection &connection, QString *error = nullptr);
    // A recovered copy taken up again: marked open, its record kept (it still differs from
    // the project file until it is saved).
    static bool markReopened(db::Connection &connection, QString *error = nullptr);
    // The project was closed in order: whatever the copy holds was saved or given up.
    static bool markClosed(db::Connection &connection, QString *error = nullptr);
    // Removes the record from a database (the compacted copy that becomes the project file).
    static bool dropFrom(db::Connection &connection, QString *error = nullptr);

    // A digest of the content: the schema and every row of every table but the record's own,
    // in rowid order. Empty, with the reason in `error`, when it cannot be read.
    static QByteArray contentDigest(db::Connection &connection, QString *error = nullptr);
    // A digest (BLAKE2b-256) of a file's bytes; empty when it cannot be read.
    static QByteArray fileDigest(const QString &path, QString *error = nullptr);

    // The same digest, taken piece by piece while the bytes go by (a copy being written).
    class FileDigest
    {
    public:
        FileDigest();
        void add(QByteArrayView bytes) { mHash.addData(bytes); }
        QByteArray result() const { return mHash.result(); }

    private:
        QCryptographicHash mHash;
    };
};

} // namespace lumora
