#include "PublicDatabase.h"

#include "DatabaseFile.h"
#include "IndentedList.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QSet>

namespace lumora::mkdata {

namespace {

bool writeTerms(db::Connection &c, const QList<NamedEntry> &terms, const QString &path, QString *error)
{
    for (int k = 0; k < terms.size(); ++k) {
        const NamedEntry &term = terms.at(k);
        const bool category = term.parent < 0;
        if (!category && term.value.isEmpty()) {
            *error = QStringLiteral("%1:%2: a term needs its phrases").arg(path).arg(term.line);
            return false;
        }
        if (!c.exec(QStringLiteral("INSERT INTO D_EXPERTREMARK (Id, Uid, NodeName, Value, SortNo, NodeType) "
                                   "VALUES (:id, :uid, :name, :value, :sort, :type)"),
                    {{QStringLiteral(":id"), k + 1},
                     {QStringLiteral(":uid"), category ? -1 : term.parent + 1},
                     {QStringLiteral(":name"), term.fullName},
                     {QStringLiteral(":value"), term.value},
                     {QStringLiteral(":sort"), term.sortNo},
                     {QStringLiteral(":type"), category ? 1 : 2}})) {
            *error = c.lastError();
            return false;
        }
    }
    return true;
}

bool writeClauses(db::Connection &c, const QList<IndentedLine> &clauses, const QString &path, QString *error)
{
    QSet<QString> seen;
    for (const IndentedLine &entry : clauses) {
        QString key, text;
        splitAssignment(entry.text, &key, &text);
        if (entry.depth != 0 || key.isEmpty() || text.isEmpty()) {
            *error = QStringLiteral("%1:%2: a clause is \"key = text\" at the left margin").arg(path).arg(entry.line);
            return false;
        }
        if (seen.contains(key)) {
            *error = QStringLiteral("%1:%2: clause \"%3\" given twice").arg(path).arg(entry.line).arg(key);
            return false;
        }
        seen.insert(key);
        if (!c.exec(QStringLiteral("INSERT INTO D_ARTICLE (NodeName, Value, OLE) VALUES (:name, :value, NULL)"),
                    {{QStringLiteral(":name"), key}, {QStringLiteral(":value"), text}})) {
            *error = c.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

bool writePublicDatabase(const QString &dataDir, const QString &target, QString *error)
{
    const QString termsPath = QDir(dataDir).filePath(QStringLiteral("public/terms.txt"));
    const QString clausesPath = QDir(dataDir).filePath(QStringLiteral("public/clauses.txt"));
    QList<NamedEntry> terms;
    QList<IndentedLine> clauses;
    if (!readNamedList(termsPath, &terms, error) || !readIndentedList(clausesPath, &clauses, error))
        return false;

    return writeDatabaseFile(target, store::ProjectSchema::Kind::PublicDatabase, [&](db::Connection &c) {
        return writeTerms(c, terms, termsPath, error) && writeClauses(c, clauses, clausesPath, error);
    }, error);
}

} // namespace lumora::mkdata
