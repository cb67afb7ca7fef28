/*
 * Opens an import source in a fixed order: the file through a private copy, then the password
 * loop, then the project check. Only after those come recording damaged nodes and reading the tree
 * rows. Each failure along the way becomes a Refused message built by refuse.
 */
#include "tree/ProjectImportSource.h"

#include "platform/db/Connection.h"
#include "store/ProjectPassword.h"
#include "store/ProjectSchema.h"

#include <limits>

namespace lumora {

using namespace store;

namespace {

int boundedInt(qint64 value)
{
    // Values outside the int range are pinned to its ends, so 3,000,000,000 becomes 2,147,483,647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Only the first kShownProblems lines are joined. The join is trimmed, so empty problem texts
// leave no trailing newlines.
ProjectImportSource::Outcome ProjectImportSource::refuse(const QString &file, const QStringList &problems,
                                                         QString *message) const
{
    *message = QStringLiteral("打开文件时发生错误: ") + file + QLatin1Char('\n')
               + problems.mid(0, kShownProblems).join(QLatin1Char('\n')).trimmed();
    return Outcome::Refused;
}

ProjectImportSource::Outcome ProjectImportSource::open(const QString &file, PasswordPrompt *prompt,
                                                       const TDocumentValidator &validateDocument,
                                                       QString *message)
{
    // Cleared first, so a refused or cancelled open leaves no rows or damaged set from an earlier
    // source.
    mRows.clear();
    mDamaged.clear();
    QString error;
    if (!mCopy.open(file, &error)) {
        *message = error;
        return Outcome::Refused;
    }

    // The password of a protected source is asked as when it is opened: what protects a
    // project must protect it from being imported too.
    QString stored;
    bool found = false;
    if (!ProjectPassword::readRow(mCopy.connection(), &stored, &found))
        return refuse(file, {mCopy.connection().lastError()}, message);
    // Loops only while a stored password exists. retry is false on the first ask and true after
    // each wrong entry; a null prompt or a declined ask cancels.
    for (bool retry = false; found; retry = true) {
        QString entry;
        if (!prompt || !prompt->askPassword(retry, entry))
            return Outcome::Cancelled;
        if (ProjectPassword::matches(stored, entry))
            break;
    }

    const ProjectCheckResult check = checkProject(mCopy, validateDocument);
    // Only file- and tree-kind findings are named in the refusal message.
    if (check.unsoundAsWhole()) {
        QStringList lines;
        for (const ProjectCheckFinding &finding : check.problems)
            if (finding.kind == ProjectCheckFinding::Kind::File
                || finding.kind == ProjectCheckFinding::Kind::Tree)
                lines << finding.line();
        return refuse(file, lines, message);
    }
    // Kept so that ProjectImportPlan::make can skip these source IDs while importing the rest.
    mDamaged = check.damagedNodes();
    if (!readRows(&error))
        return refuse(file, {error}, message);
    return Outcome::Opened;
}

bool ProjectImportSource::readRows(QString *error)
{
    db::Connection &c = mCopy.connection();
    db::Statement q = c.prepare(QStringLiteral("select %1, %2, %3, %4, %5, %6, %7, %8, %9, %10 from %11")
                                    .arg(col::ID, col::UID, col::NodeType, col::SortNo, col::ishide,
                                         col::PJID, col::Uid1, col::Uid2, col::Uid3, col::Uid4,
                                         tbl::D_TreeStandard));
    if (!q.isValid()) {
        *error = c.lastError();
        return false;
    }
    while (q.next()) {
        ImportSourceRow row;
        row.ID = boundedInt(q.integer(0));
        // A NULL column takes the ImportSourceRow default: parent −1, ishide 0, PJID 0 and volume
        // parents −2.
        row.UID = q.isNull(1) ? -1 : boundedInt(q.integer(1));
        row.NodeType = boundedInt(q.integer(2));
        row.SortNo = boundedInt(q.integer(3));
        row.ishide = q.isNull(4) ? 0 : boundedInt(q.integer(4));
        row.PJID = q.isNull(5) ? 0 : boundedInt(q.integer(5));
        for (int k = 0; k < 4; ++k)
            row.Uid[k] = q.isNull(6 + k) ? -2 : boundedInt(q.integer(6 + k));
        mRows.append(row);
    }
    // next() also returns false on a read failure; hasError tells that apart from the end of the
    // rows.
    if (q.hasError()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

} // namespace lumora
