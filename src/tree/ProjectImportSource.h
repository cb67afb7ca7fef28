#pragma once

#include "platform/db/DatabaseHelpers.h"
#include "store/PrivateProjectCopy.h"
#include "store/ProjectCheck.h"
#include "tree/ProjectImportPlan.h"

#include <QList>
#include <QSet>
#include <QString>

namespace lumora {

class PasswordPrompt;

// The project file nodes are imported from, opened as someone else's file: read where it lies
// (an older schema is upgraded on a private copy), its version checked, its password asked as
// when it is opened, and checked as `lumora --check` checks it. The file is never written.
//
// A source that is unsound as a whole (pages, schema, version, a tree with missing parents or
// loops) is refused with the first five problem lines; a node whose stored document is damaged
// is only named in damaged(), so that it cannot be imported while the others can.
class ProjectImportSource
{
public:
    enum class Outcome { Opened, Refused, Cancelled };
    // How many problem lines a refusal names.
    static constexpr int kShownProblems = 5;

    // `key` as for PrivateProjectCopy: the program's key for every real file.
    explicit ProjectImportSource(const QString &key = db::kDatabasePassword) : mCopy(key) {}

    // Opens and checks `file`. Refused: `message` holds the text to show (the version message,
    // or "打开文件时发生错误: " with the file and the problems). Cancelled: the user did not give
    // the password; nothing to show. `prompt` may be null (a protected file is then cancelled).
    Outcome open(const QString &file, PasswordPrompt *prompt,
                 const TDocumentValidator &validateDocument, QString *message);

    db::Connection &connection() { return mCopy.connection(); }
    // Every row of the source's tree table, hidden ones too.
    const QList<ImportSourceRow> &rows() const { return mRows; }
    // The nodes whose stored documents are damaged.
    const QSet<int> &damaged() const { return mDamaged; }

private:
    Outcome refuse(const QString &file, const QStringList &problems, QString *message) const;
    bool readRows(QString *error);

    PrivateProjectCopy mCopy;
    QList<ImportSourceRow> mRows;
    QSet<int> mDamaged;
};

} // namespace lumora
