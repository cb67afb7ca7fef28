/*
 * Checks an open SQLite database against the declared schema of one kind before other code reads
 * it, and reads a project's file version as a number. check() builds lower-cased lookups of the
 * expected tables and indexes and walks sqlite_schema, refusing any object it does not know. It
 * then compares each present table's columns by type affinity, scans the tree table for keys that
 * are not integers, and scans the version table for versions that are not numbers. Every refusal
 * goes through refuse(), so the message starts with db::kNotOurFile. FileVersion gives one parse
 * of the "V4.06" form, used both by the version check and by atLeast().
 */
#include "store/ProjectSchemaGate.h"

#include "platform/db/Connection.h"
#include "store/WorkingCopyState.h"

#include <QHash>

#include <cmath>

namespace lumora::store {

namespace {

// SQLite's type affinity of a declared column type (the rules of its own type names).
QString affinity(const QString &declared)
{
    // Matching follows SQLite's order and the first rule that hits wins: "POINT" holds "INT" and
    // counts as INTEGER, "varchar(20)" holds "CHAR" and counts as TEXT, and "int" agrees with
    // "INTEGER".
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    // An empty declared type has BLOB affinity, so a typeless column in the file matches only one
    // of ours declared BLOB or typeless.
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// The type name of one of our declarations ("INTEGER PRIMARY KEY" → "INTEGER").
QString declaredType(const QString &declaration)
{
    // Only the first word counts, so key or default clauses after it never take part in the
    // comparison; "varchar(20)" stays whole because it holds no space.
    QString type = declaration.section(QLatin1Char(' '), 0, 0);
    return type;
}

// Fills `error` when one is given and returns false, so a caller can refuse and return in one
// statement.
bool refuse(QString *error, const QString &detail)
{
    if (error)
        *error = db::kNotOurFile + QLatin1Char('\n') + detail;
    return false;
}

// Takes the third space-separated word, so the index name must not contain a space.
QString indexName(const QString &createIndex)
{
    // "CREATE INDEX <name> ON ..."
    return createIndex.section(QLatin1Char(' '), 2, 2);
}

} // namespace

bool ProjectSchemaGate::check(db::Connection &connection, ProjectSchema::Kind kind,
                              QString *error)
{
    // Both lookups are keyed lower-case because SQLite names are case-insensitive, and every name
    // read from the file is lowered before it is looked up.
    QHash<QString, ProjectSchema::Table> known;
    QHash<QString, QString> knownIndexes; // lower-case name → table
    for (const ProjectSchema::Table &table : ProjectSchema::tables(kind)) {
        known.insert(table.name.toLower(), table);
        for (const QString &index : table.indexes)
            knownIndexes.insert(indexName(index).toLower(), table.name.toLower());
    }
    // A working copy carries the record of where it came from (a save strips it from the
    // project file, so files from elsewhere may have it too: it holds two text columns only).
    if (kind == ProjectSchema::Kind::Project) {
        // The record table is accepted only for projects; for any other kind, a table of that name
        // is refused as unknown.
        ProjectSchema::Table record;
        record.name = WorkingCopyState::kTable;
        record.columns = {{QStringLiteral("Name"), QStringLiteral("text")},
                          {QStringLiteral("Value"), QStringLiteral("text")}};
        known.insert(record.name.toLower(), record);
    }

    db::Statement objects = connection.prepare(
        QStringLiteral("SELECT type, name, tbl_name FROM sqlite_schema"));
    if (!objects.isValid()) {
        if (error)
            *error = connection.lastError();
        return false;
    }
    // Table names are only collected here, and their columns are checked after the walk, with one
    // statement per table.
    QStringList tables;
    while (objects.next()) {
        const QString type = objects.text(0);
        const QString name = objects.text(1);
        const QString owner = objects.text(2).toLower();
        if (type == QLatin1String("table")) {
            if (!known.contains(name.toLower()))
                return refuse(error, QStringLiteral("文件中有本程序从不建立的数据表 \"%1\"").arg(name));
            tables << name;
        } else if (type == QLatin1String("index")) {
            // Indexes the engine makes for a PRIMARY KEY that is no row key ("int PRIMARY KEY").
            const bool automatic = name.startsWith(QLatin1String("sqlite_autoindex_"),
                                                   Qt::CaseInsensitive);
            // An index passes only when its name is known and sqlite_schema lists it on the table
            // our schema puts it on. An unknown name gives an empty owner from value(), which
            // never equals a table name, so that index is refused.
            if (!automatic && knownIndexes.value(name.toLower()) != owner)
                return refuse(error, QStringLiteral("文件中有本程序从不建立的索引 \"%1\"").arg(name));
        } else {
            // Views, triggers and every other object type are refused outright.
            return refuse(error, QStringLiteral("文件中有本程序从不建立的对象 \"%1\"").arg(name));
        }
    }
    // next() returns false both at the end and on a failed step; hasError() tells the two apart,
    // so a read error is not taken as a pass.
    if (objects.hasError()) {
        if (error)
            *error = objects.lastError();
        return false;
    }

    // Only the columns present in the file are walked, so a column the schema has but the file
    // lacks passes, because the upgrade adds it later.
    for (const QString &name : std::as_const(tables)) {
        const ProjectSchema::Table &table = known.value(name.toLower());
        db::Statement columns = connection.prepare(
            QStringLiteral("SELECT name, type FROM pragma_table_info(:table)"));
        if (!columns.isValid() || !columns.bindText(QStringLiteral("table"), name)) {
            if (error)
                *error = connection.lastError();
            return false;
        }
        while (columns.next()) {
            const QString column = columns.text(0);
            const ProjectSchema::Column *ours = nullptr;
            // Names compare case-insensitively, and the loop keeps the last match.
            for (const ProjectSchema::Column &c : table.columns) {
                if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                    ours = &c;
            }
            // A column we never declare is refused. A known column must then match our declaration
            // in affinity, not in spelling.
            if (!ours)
                return refuse(error, QStringLiteral("数据表 \"%1\" 中有本程序从不建立的字段 \"%2\"")
                                         .arg(name, column));
            // Older files declare keys without PRIMARY KEY; the stored kind of value is what
            // must agree.
            if (affinity(columns.text(1)) != affinity(declaredType(ours->type)))
                return refuse(error, QStringLiteral("数据表 \"%1\" 的字段 \"%2\" 类型不对 (%3)")
                                         .arg(name, column, columns.text(1)));
        }
        if (columns.hasError()) {
            if (error)
                *error = columns.lastError();
            return false;
        }
    }

    // The numbers the tree is built from are integers in every file of ours: a text or real
    // number there would be read as some other node (0) by whatever reads the tree.
    if (kind != ProjectSchema::Kind::PublicDatabase && connection.tableExists(tbl::D_TreeStandard)
        && connection.columnExists(tbl::D_TreeStandard, col::UID)
        && connection.columnExists(tbl::D_TreeStandard, col::NodeType)) {
        // LIMIT 1 stops at the first offending row. ID must be an integer, while UID and NodeType
        // may also be NULL. The public database is skipped, and so is a file lacking the table or
        // either column.
        db::Statement odd = connection.prepare(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE typeof(%1) <> 'integer' "
                           "OR typeof(%2) NOT IN ('integer', 'null') "
                           "OR typeof(%3) NOT IN ('integer', 'null') LIMIT 1")
                .arg(col::ID, col::UID, col::NodeType, tbl::D_TreeStandard));
        if (!odd.isValid()) {
            if (error)
                *error = connection.lastError();
            return false;
        }
        if (odd.next()) {
            const QStringList names{col::ID, col::UID, col::NodeType};
            // Finds which column of that row broke the rule; i == 0 is the ID, for which NULL is
            // not allowed. Values are cut to 40 characters so that a long text does not flood the
            // message.
            for (int i = 0; i < names.size(); ++i) {
                const auto type = odd.type(i);
                if (type != db::Statement::FieldType::Integer
                    && (i == 0 || type != db::Statement::FieldType::Null))
                    return refuse(error, QStringLiteral("节点的%1不是整数: %2 (节点: %3)")
                                             .arg(names.at(i), odd.text(i).left(40),
                                                  odd.text(0).left(40)));
            }
        }
        if (odd.hasError()) {
            if (error)
                *error = odd.lastError();
            return false;
        }
    }

    // Every row of the version table is read, so one bad row refuses the file even when the other
    // rows parse.
    if (kind == ProjectSchema::Kind::Project && connection.tableExists(tbl::D_VerInfo)) {
        db::Statement versions = connection.prepare(
            QStringLiteral("SELECT %1 FROM %2").arg(col::VersionName, tbl::D_VerInfo));
        while (versions.isValid() && versions.next()) {
            double value = 0;
            const QString version = versions.text(0);
            if (!FileVersion::number(version, &value))
                return refuse(error, QStringLiteral("文件版本不是数字: %1").arg(version.left(40)));
        }
        // Also reached when prepare failed, in which case the loop never ran.
        if (!versions.isValid() || versions.hasError()) {
            if (error)
                *error = connection.lastError();
            return false;
        }
    }
    return true;
}

bool FileVersion::number(const QString &version, double *value)
{
    bool ok = false;
    const double number = version.mid(1).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

bool FileVersion::atLeast(const QString &version, double minimum)
{
    double value = 0;
    // For example, "V4.06" with a minimum of 4 gives true, and "Vx" gives false whatever the
    // minimum.
    return number(version, &value) && value >= minimum;
}

} // namespace lumora::store
