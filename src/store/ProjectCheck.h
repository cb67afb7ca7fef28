#pragma once

#include "platform/db/DatabaseHelpers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QList>
#include <QSet>

#include <functional>

class QTextStream;

namespace lumora {

namespace db {
class Connection;
}
class PrivateProjectCopy;

// Loads one uncompressed table document the way the spreadsheet engine would: true when it
// loads, otherwise false with the reason in `error`. `id` and `NodeType` say which node the
// document belongs to. A check with workers calls it from several threads at once.
using TDocumentValidator =
    std::function<bool(int id, int NodeType, const QByteArray &document, QString *error)>;

// One problem the project check found: the node's ID and name (both empty for a problem of the
// whole file) and what is wrong.
struct ProjectCheckFinding {
    enum class Kind {
        File,     // pages, schema, version: the file as a whole
        Tree,     // a node's parent missing, a loop, a tree too deep
        Document, // a node's stored document
        Orphan,   // a stored document without a node
    };
    Kind kind = Kind::File;
    QString id;
    QString name;
    QString what;
    // The line --check prints: "ID<tab>name<tab>what", tabs and line breaks inside made blanks.
    QString line() const;
};

// What the project check found. --check prints it; the project import refuses a source whose
// file or tree is unsound and blocks only the nodes whose documents are damaged.
struct ProjectCheckResult {
    QString version;
    int nodes = 0;
    int tables = 0;
    QList<ProjectCheckFinding> problems;

    bool sound() const { return problems.isEmpty(); }
    // True when a problem concerns the file or its tree, not only single documents.
    bool unsoundAsWhole() const;
    // The IDs of the nodes whose stored documents are damaged.
    QSet<int> damagedNodes() const;
    // The problems as --check prints them, one line each.
    QStringList lines() const;
};

// Runs every check of checkProjectFile on a project opened with `project.openFile` (or open):
// its size, its pages, its schema (upgraded on a private copy when old), its version, its tree
// and its documents. The file is never changed. With `workers` threads (see OrderedWorkPool)
// the documents are inflated and loaded on them while this thread reads the next ones, and the
// pages are checked on a connection and thread of their own; the result is the same as
// without, problems in the same order.
ProjectCheckResult checkProject(PrivateProjectCopy &project,
                                const TDocumentValidator &validateDocument = {}, int workers = 0);

// Checks a project file without a window and says whether it is sound: the database's pages,
// the schema (as the program upgrades it on open), the file version, every tree row's parent
// (missing parents and loops) and the tree's depth (deeper than the windows show is a
// problem, named at the deepest node), and every stored table document — present, not empty, and
// uncompressing; when `validateDocument` is given, the uncompressed document must load in it
// too. Document rows without a tree node are reported as well (their ID would be taken again).
//
// Prints a summary and then each problem on a line of its own: the node's ID, its name and
// what is wrong, separated by tabs. The file's size must match its page count (no bytes past
// the last page, none missing). The project file is never changed: it is read where it lies,
// read-only (a file of an older schema is upgraded on a private copy). A file larger than the
// program's limit is refused unread. True when no problem was found.
//
// `key` is the file's key: the program's key for every real file; empty for a plain database
// (tests and the fuzz harness only). `workers` as for checkProject.
bool checkProjectFile(const QString &projectFile, QTextStream &out,
                      const TDocumentValidator &validateDocument = {},
                      const QString &key = db::kDatabasePassword, int workers = 0);

// The same checks on a project database that is open already (the working copy found after a
// crash, say). The schema upgrade runs on it, so `connection` must be writable. Returns the
// problems found, one line each ("ID<tab>name<tab>what", the ID and name empty for problems
// of the whole file); an empty list means the project is sound.
QStringList checkProjectConnection(db::Connection &connection,
                                   const TDocumentValidator &validateDocument = {});

} // namespace lumora
