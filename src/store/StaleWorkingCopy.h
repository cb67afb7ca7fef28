#pragma once

#include "store/ProjectCheck.h"
#include "store/WorkingCopyState.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace lumora {

// What an open finds where a project's working copy goes, left there by an earlier session,
// and what may be done with it. The caller holds the copy's lock while it asks (so no running
// instance owns the copy or the files SQLite keeps beside it).
//
// The copy is looked at in this order: a byte-for-byte copy of the project file holds nothing
// of ours; a file that does not open with the program's key, or fails the project check, is
// damaged; a copy without our record, or made from another project file, is foreign; a copy
// closed in order, or whose content is the project file's (as an open leaves it), holds
// nothing unsaved; anything else holds unsaved work and may be recovered. Opening the copy lets SQLite roll back a
// transaction it was in the middle of, which is the correct use of that copy's own journal.
//
// Nothing found here is ever deleted: what is not taken up again is moved aside under a name
// of its own beside the project file.
class StaleWorkingCopy
{
public:
    enum class Kind {
        None,        // there is no working copy
        Replaceable, // nothing unsaved in it: the open may put a fresh copy in its place
        Recoverable, // ours, sound, and holding changes that were never saved
        Damaged,     // not a database of ours, or not a sound project
        Foreign,     // a sound database, but not made from this project file
    };

    struct Finding {
        Kind kind = Kind::None;
        // For Damaged and Foreign: what was wrong, in plain words (technical detail).
        QString detail;
        // For Recoverable: the project file was last replaced by a save of this copy whose
        // record was not completed (the pending digests are the ones that hold).
        bool savedPending = false;
        // The project file's digest as the copy's record holds it, when the file's identity is
        // still the one recorded with it (empty otherwise): the file need not be read.
        QByteArray trustedProjectDigest;
        FileIdentity trustedIdentity;
    };

    // Looks at `workingCopy`, the copy of `projectFile`. `projectDigest` gives the digest of
    // the project file's bytes (WorkingCopyState::fileDigest); it is asked only when needed, as
    // reading a large project file takes a while. `validateDocument` is handed to the project
    // check.
    static Finding examine(const QString &workingCopy, const QString &projectFile,
                           const std::function<QByteArray()> &projectDigest,
                           const TDocumentValidator &validateDocument = {});

    // The question an open asks before it takes up work that was never saved (a working copy
    // left by a crash, tables that never reached the server).
    static QString recoverQuestion();

    // The name a copy is kept under: "<folder>/<name>.恢复-yyyyMMdd-hhmmss.PST" beside the
    // project file, with "-2", "-3" … added when that name is taken.
    static QString keepAsideName(const QString &projectFile, const QDateTime &when);
    // Moves the copy and any file SQLite keeps beside it to keepAsideName(). Returns the new
    // name; empty, with the reason in `error`, when it could not be moved (it is then where
    // it was).
    static QString keepAside(const QString &workingCopy, const QString &projectFile,
                             const QDateTime &when, QString *error = nullptr);
};

} // namespace lumora
