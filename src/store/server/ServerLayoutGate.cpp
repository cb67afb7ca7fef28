// The gate of a project schema on the server (ServerLayout::checkProject): the schema must hold
// exactly what publishing makes, nothing that runs code or changes what a read returns.
#include "store/server/ServerLayout.h"

#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"
#include "store/server/ProjectPresence.h"
#include "store/server/ProjectTriggers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace lumora::store::server {

namespace {

// More objects than a project schema of ours holds by far (tables, indexes, sequences, row
// types, the trigger function and triggers: about 70): a schema beyond this is refused before
// its objects are read one by one.
constexpr int kMaxObjects = 400;
// More columns than any table of ours has.
constexpr int kMaxColumns = 100;
// The bits of pg_trigger.tgtype of an AFTER ... FOR EACH ROW trigger on INSERT, UPDATE and
// DELETE: row (1), insert (4), delete (8), update (16).
constexpr qint64 kOurTriggerType = 1 + 4 + 8 + 16;

// Bundles the connection, its schema name and the error sink for the checks below. Each failure
// helper writes one message and returns false, so a check can return its result directly.
struct Gate {
    db::Connection &project;
    QString schema;
    QString *error;

    QString server() const { return project.server().displayName(); }

    bool fail(const QString &text) const
    {
        if (error)
            *error = text;
        return false;
    }
    bool unreadable(const QString &reason) const
    {
        return fail(QStringLiteral("服务器 %1: 无法检查工程\n%2").arg(server(), reason));
    }
    // The object name comes from the server, so it is cut to 80 characters before it goes into the
    // message.
    bool foreign(const QString &kind, const QString &name) const
    {
        return fail(QStringLiteral("服务器 %1 上的工程不是本程序建立的: 有本程序从不建立的%2 \"%3\"")
                        .arg(server(), kind, name.left(80)));
    }
    bool missing(const QString &what) const
    {
        return fail(QStringLiteral("服务器 %1 上的工程不完整: 缺少%2").arg(server(), what));
    }

    // Binds :schema on every statement it prepares, then any extra bindings. A statement that
    // failed to prepare is returned as it is, so the caller's isValid check catches it.
    db::Statement query(const QString &sql, const db::Bindings &more = {})
    {
        db::Statement statement = project.prepare(sql);
        if (statement.isValid()) {
            statement.bindText(QStringLiteral("schema"), schema);
            for (const db::Binding &b : more)
                statement.bind(b.name, b.value);
        }
        return statement;
    }
    // Prefers the statement's own error and falls back to the connection's when prepare itself
    // failed.
    QString statementError(const db::Statement &statement) const
    {
        return statement.isValid() ? statement.lastError() : project.lastError();
    }
};

// The server types a column of ours may have, from our declaration.
QStringList acceptedTypes(const QString &declared)
{
    // Only the first word of the declaration counts, so INTEGER PRIMARY KEY maps by INTEGER.
    // Matching is by substring: BIGINT contains INT and VARCHAR contains CHAR. Anything else, REAL
    // or an empty declaration included, falls to the floating and numeric types.
    const QString t = declared.section(QLatin1Char(' '), 0, 0).toUpper();
    if (t.contains(QLatin1String("INT")))
        return {QStringLiteral("integer"), QStringLiteral("bigint"), QStringLiteral("smallint")};
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")))
        return {QStringLiteral("text"), QStringLiteral("character varying"), QStringLiteral("character")};
    if (t.contains(QLatin1String("BLOB")))
        return {QStringLiteral("bytea")};
    return {QStringLiteral("double precision"), QStringLiteral("real"), QStringLiteral("numeric")};
}

// A column default of ours: a literal (a number or a text, with its cast), or the next value of
// a sequence.
bool plainDefault(const QString &expression)
{
    // Accepts an optionally parenthesised number, quoted number or quoted text with no quote or
    // backslash inside, followed by up to two lower-case casts. For example 0, '-1'::integer and
    // ('x'::text) all match.
    static const QRegularExpression literal(QStringLiteral(
        "^\\(?('-?[0-9]+(\\.[0-9]+)?'|-?[0-9]+(\\.[0-9]+)?|'[^'\\\\]*')(::[a-z ]+)?\\)?(::[a-z ]+)?$"));
    // A sequence default must be a bare nextval on one quoted name of lower-case letters, digits,
    // underscores, dots and double quotes, optionally cast to regclass.
    static const QRegularExpression sequence(
        QStringLiteral("^nextval\\('[a-z0-9_.\"]+'(::regclass)?\\)$"));
    // An empty expression is a column with no default.
    return expression.isEmpty() || literal.match(expression).hasMatch()
           || sequence.match(expression).hasMatch();
}

// The column the rowid of `table` is (its INTEGER PRIMARY KEY), lower case as the server names
// it; empty when the table has none.
QString rowidKey(const ProjectSchema::Table &table)
{
    // Takes the first column declared exactly INTEGER PRIMARY KEY, ignoring case; a longer
    // declaration such as INTEGER PRIMARY KEY AUTOINCREMENT does not match.
    for (const ProjectSchema::Column &c : table.columns) {
        if (c.type.compare(QLatin1String("INTEGER PRIMARY KEY"), Qt::CaseInsensitive) == 0)
            return c.name.toLower();
    }
    return QString();
}

// Kinds of pg_class rows other than tables, indexes and sequences, by name.
QString relationKind(const QString &kind)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("v"), QStringLiteral("视图")},   {QStringLiteral("m"), QStringLiteral("物化视图")},
        {QStringLiteral("f"), QStringLiteral("外部表")}, {QStringLiteral("p"), QStringLiteral("分区表")},
        {QStringLiteral("c"), QStringLiteral("复合类型")}, {QStringLiteral("I"), QStringLiteral("分区索引")}};
    // Any kind letter not in the table still gets the generic label, never an empty one.
    return names.value(kind, QStringLiteral("对象"));
}

// Objects a project schema of ours never holds at all, by kind: the first one found is named.
const QString kForeignObjects = QStringLiteral(
    "SELECT kind, name FROM ("
    " SELECT '函数' AS kind, p.proname AS name FROM pg_catalog.pg_proc p"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
    "  WHERE n.nspname = :schema AND p.proname <> :function"
    " UNION ALL SELECT '运算符', o.oprname FROM pg_catalog.pg_operator o"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = o.oprnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '排序规则', c.collname FROM pg_catalog.pg_collation c"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = c.collnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '编码转换', c.conname FROM pg_catalog.pg_conversion c"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = c.connamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '操作符类', c.opcname FROM pg_catalog.pg_opclass c"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = c.opcnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '操作符族', f.opfname FROM pg_catalog.pg_opfamily f"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = f.opfnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '全文检索配置', c.cfgname FROM pg_catalog.pg_ts_config c"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = c.cfgnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '全文检索词典', d.dictname FROM pg_catalog.pg_ts_dict d"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = d.dictnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '全文检索解析器', p.prsname FROM pg_catalog.pg_ts_parser p"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = p.prsnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '全文检索模板', t.tmplname FROM pg_catalog.pg_ts_template t"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = t.tmplnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '扩展统计', s.stxname FROM pg_catalog.pg_statistic_ext s"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = s.stxnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '规则', r.rulename FROM pg_catalog.pg_rewrite r"
    "  JOIN pg_catalog.pg_class c ON c.oid = r.ev_class"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '行安全策略', p.polname FROM pg_catalog.pg_policy p"
    "  JOIN pg_catalog.pg_class c ON c.oid = p.polrelid"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '约束', k.conname FROM pg_catalog.pg_constraint k"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace"
    "  WHERE n.nspname = :schema AND k.contype NOT IN ('p', 'u')"
    " UNION ALL SELECT '继承关系', c.relname FROM pg_catalog.pg_inherits i"
    "  JOIN pg_catalog.pg_class c ON c.oid = i.inhrelid"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = :schema"
    " UNION ALL SELECT '类型', t.typname FROM pg_catalog.pg_type t"
    "  JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace"
    "  WHERE n.nspname = :schema"
    "  AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c WHERE c.reltype = t.oid)"
    "  AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c WHERE c.reltype = t.typelem"
    "                  AND t.typcategory = 'A')"
    ") AS found LIMIT 1");

// Runs one query over the catalogs of functions, operators, collations, conversions, operator
// classes and families, text search objects, extended statistics, rules, policies, constraints
// other than primary key and unique, inheritance, and free-standing types. LIMIT 1 stops at the
// first hit. Only the trigger function is exempt among functions. Types are exempt when they are
// the row type of some relation or an array of one.
bool checkForeignObjects(Gate &gate)
{
    db::Statement found = gate.query(kForeignObjects, {{"function", ProjectTriggers::functionName()}});
    if (!found.isValid())
        return gate.unreadable(gate.project.lastError());
    // Any row at all is a refusal; its first column carries the label used to name the object.
    if (found.next())
        return gate.foreign(found.text(0), found.text(1));
    // next() returning false means either no rows or a fetch error, so the error is checked only
    // after no row came.
    if (found.hasError())
        return gate.unreadable(found.lastError());
    return true;
}

// Tables, indexes and sequences: only ours. Fills `tables` with the tables found (lower case).
bool checkRelations(Gate &gate, const QSet<QString> &ourTables, const QSet<QString> &ourIndexes,
                    QSet<QString> *tables)
{
    // For each relation it reads the name, the kind, and whether it is an index with expressions
    // or a predicate. It also reads whether a constraint uses it as its index, and whether it
    // depends automatically or internally on a plain table in the same schema, the way a serial or
    // identity sequence belongs to its table. One row past kMaxObjects is read so the loop can
    // tell a schema at the limit from one beyond it.
    db::Statement relations = gate.query(QStringLiteral(
        "SELECT c.relname, c.relkind,"
        " CASE WHEN i.indexprs IS NOT NULL OR i.indpred IS NOT NULL THEN 1 ELSE 0 END,"
        " CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conindid = c.oid)"
        "      THEN 1 ELSE 0 END,"
        " CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_depend d JOIN pg_catalog.pg_class t"
        "         ON t.oid = d.refobjid AND t.relnamespace = c.relnamespace AND t.relkind = 'r'"
        "         WHERE d.objid = c.oid AND d.deptype IN ('a', 'i')) THEN 1 ELSE 0 END"
        " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " LEFT JOIN pg_catalog.pg_index i ON i.indexrelid = c.oid"
        " WHERE n.nspname = :schema ORDER BY c.relkind DESC, c.relname LIMIT %1")
                                             .arg(kMaxObjects + 1));
    int count = 0;
    while (relations.isValid() && relations.next()) {
        // With 400 allowed, the 401st row read trips this check, whatever the earlier total in
        // checkProject said.
        if (++count > kMaxObjects)
            return gate.fail(QStringLiteral("服务器 %1 上的工程不是本程序建立的: 对象多于 %2 个")
                                 .arg(gate.server())
                                 .arg(kMaxObjects));
        const QString name = relations.text(0);
        const QString kind = relations.text(1);
        // Compared in lower case, as ourTables was filled; each table found is recorded so
        // checkProject can report declared tables that are absent.
        if (kind == QLatin1String("r")) {
            if (!ourTables.contains(name.toLower()))
                return gate.foreign(QStringLiteral("数据表"), name);
            tables->insert(name.toLower());
        } else if (kind == QLatin1String("i")) {
            // An index on an expression or with a condition runs code on every write.
            if (relations.integer(2) != 0)
                return gate.foreign(QStringLiteral("索引"), name);
            // An unnamed index passes only when a constraint owns it, as with the primary key and
            // unique indexes the server names itself.
            if (!ourIndexes.contains(name.toLower()) && relations.integer(3) == 0)
                return gate.foreign(QStringLiteral("索引"), name);
        } else if (kind == QLatin1String("S")) {
            // Only the sequences that number a column of our tables.
            if (relations.integer(4) == 0)
                return gate.foreign(QStringLiteral("序列"), name);
        } else {
            // Views, materialized views, foreign and partitioned tables, composite types and any
            // other kind are refused outright.
            return gate.foreign(relationKind(kind), name);
        }
    }
    if (!relations.isValid() || relations.hasError())
        return gate.unreadable(gate.statementError(relations));
    return true;
}

bool checkColumns(Gate &gate, const ProjectSchema::Table &table, bool upgradePending)
{
    // Reads the live user columns of one table in order: name, formatted type, generation kind and
    // default expression, which is NULL when there is no default. One row past kMaxColumns is
    // fetched so an over-wide table is caught.
    db::Statement columns = gate.query(QStringLiteral(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attgenerated,"
        " pg_get_expr(d.adbin, d.adrelid)"
        " FROM pg_catalog.pg_attribute a"
        " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
        " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
        " WHERE n.nspname = :schema AND c.relname = :table AND a.attnum > 0"
        " AND NOT a.attisdropped ORDER BY a.attnum LIMIT %1")
                                           .arg(kMaxColumns + 1),
                                       {{"table", table.name.toLower()}});
    QSet<QString> seen;
    int count = 0;
    while (columns.isValid() && columns.next()) {
        const QString name = columns.text(0);
        const QString column = QStringLiteral("%1.%2").arg(table.name, name);
        if (++count > kMaxColumns)
            return gate.foreign(QStringLiteral("字段"), column);
        const QString generated = columns.text(2);
        const QString expression = columns.text(3);
        // The row number the file engine gives every row: the table's own integer key, or a
        // number in the order the rows were stored.
        if (name == QLatin1String("rowid")) {
            // A rowid column passes in two shapes. It may have neither generation nor default. Or
            // it may be a stored generated column ('s') whose expression is exactly the lower-case
            // name of the table's INTEGER PRIMARY KEY column; for a key declared as Id, the
            // expression must read id.
            const bool numbered = generated.isEmpty() && expression.isEmpty();
            const bool key = generated == QLatin1String("s") && rowidKey(table) == expression;
            if (!numbered && !key)
                return gate.foreign(QStringLiteral("字段默认值"), column);
            continue;
        }
        // Generated columns and any default other than a literal or a nextval are refused, since
        // they would run code on every insert.
        if (!generated.isEmpty() || !plainDefault(expression))
            return gate.foreign(QStringLiteral("字段默认值"), column);
        // Names match case-insensitively; when two declarations differ only in case, the later one
        // wins.
        const ProjectSchema::Column *ours = nullptr;
        for (const ProjectSchema::Column &c : table.columns) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                ours = &c;
        }
        if (!ours)
            return gate.foreign(QStringLiteral("字段"), column);
        // The type modifier is dropped first, so character varying(80) compares as character
        // varying and numeric(10,2) as numeric.
        const QString type = columns.text(1).section(QLatin1Char('('), 0, 0).trimmed();
        if (!acceptedTypes(ours->type).contains(type))
            return gate.foreign(QStringLiteral("字段类型"), QStringLiteral("%1 (%2)").arg(column, columns.text(1)));
        seen.insert(name.toLower());
    }
    if (!columns.isValid() || columns.hasError())
        return gate.unreadable(gate.statementError(columns));
    // Server columns not declared were already refused above; here declared columns absent on the
    // server are refused unless an upgrade is pending.
    for (const ProjectSchema::Column &c : table.columns) {
        if (!seen.contains(c.name.toLower()) && !upgradePending)
            return gate.missing(QStringLiteral("字段 \"%1.%2\"").arg(table.name, c.name));
    }
    return true;
}

// The trigger function must be ours word for word, and the triggers exactly ours.
bool checkTriggers(Gate &gate)
{
    // The function passes only with exactly the body ProjectTriggers gives, not SECURITY DEFINER,
    // written in plpgsql, taking no arguments, with no per-function settings, and returning
    // trigger.
    db::Statement function = gate.query(QStringLiteral(
        "SELECT p.prosrc, CASE WHEN p.prosecdef THEN 1 ELSE 0 END, l.lanname, p.pronargs,"
        " CASE WHEN p.proconfig IS NULL THEN 1 ELSE 0 END,"
        " format_type(p.prorettype, NULL)"
        " FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
        " JOIN pg_catalog.pg_language l ON l.oid = p.prolang"
        " WHERE n.nspname = :schema AND p.proname = :function"),
                                        {{"function", ProjectTriggers::functionName()}});
    int functions = 0;
    while (function.isValid() && function.next()) {
        ++functions;
        if (function.text(0) != ProjectTriggers::functionBody() || function.integer(1) != 0
            || function.text(2) != QLatin1String("plpgsql") || function.integer(3) != 0
            || function.integer(4) == 0 || function.text(5) != QLatin1String("trigger"))
            return gate.foreign(QStringLiteral("函数"), ProjectTriggers::functionName());
    }
    if (!function.isValid() || function.hasError())
        return gate.unreadable(gate.statementError(function));
    // Exactly one function of that name must exist in the schema.
    if (functions != 1)
        return gate.missing(QStringLiteral("函数 \"%1\"").arg(ProjectTriggers::functionName()));

    // Maps each trigger name ProjectTriggers gives to the lower-case table it must sit on; a
    // trigger name not in the map looks up as an empty string and matches no table.
    QHash<QString, QString> expected; // trigger → table, lower case
    for (const QString &table : ProjectTriggers::tables())
        expected.insert(ProjectTriggers::triggerName(table), table.toLower());
    // Internal triggers are skipped, so the server's own constraint triggers are not counted. The
    // last column is 1 only when the trigger has no WHEN condition and no column list.
    db::Statement triggers = gate.query(QStringLiteral(
        "SELECT t.tgname, c.relname, p.proname, pn.nspname, t.tgtype, t.tgenabled, t.tgnargs,"
        " CASE WHEN t.tgqual IS NULL AND t.tgattr = '' THEN 1 ELSE 0 END"
        " FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid"
        " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid"
        " JOIN pg_catalog.pg_namespace pn ON pn.oid = p.pronamespace"
        " WHERE n.nspname = :schema AND NOT t.tgisinternal ORDER BY t.tgname LIMIT %1")
                                        .arg(kMaxObjects + 1));
    QSet<QString> seen;
    while (triggers.isValid() && triggers.next()) {
        const QString name = triggers.text(0);
        // Ours only if its name maps to the table it sits on, it calls our function in this same
        // schema, and its type bits equal kOurTriggerType. It must also fire in origin mode ('O'),
        // take no arguments, have no condition or column list, and not repeat a name already seen.
        const bool ours = expected.value(name) == triggers.text(1)
                          && triggers.text(2) == ProjectTriggers::functionName()
                          && triggers.text(3) == gate.schema && triggers.integer(4) == kOurTriggerType
                          && triggers.text(5) == QLatin1String("O") && triggers.integer(6) == 0
                          && triggers.integer(7) != 0 && !seen.contains(name);
        if (!ours)
            return gate.foreign(QStringLiteral("触发器"), name);
        seen.insert(name);
    }
    if (!triggers.isValid() || triggers.hasError())
        return gate.unreadable(gate.statementError(triggers));
    // Every expected trigger must exist; unlike tables and columns, upgradePending does not relax
    // this.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!seen.contains(it.key()))
            return gate.missing(QStringLiteral("触发器 \"%1\"").arg(it.key()));
    }
    return true;
}

} // namespace

// Runs the checks cheapest first: the schema's presence, its total object count, relations,
// foreign objects, then each table's columns and finally the triggers. The first failure ends the
// run with its message.
bool ServerLayout::checkProject(db::Connection &project, QString *error, bool upgradePending)
{
    // The schema is the one the connection was opened in; an empty name is treated as no project
    // being open.
    Gate gate{project, project.schema(), error};
    if (!project.isOpen() || !project.isServer() || gate.schema.isEmpty())
        return gate.fail(QStringLiteral("没有打开服务器工程"));
    bool ok = false;
    const qint64 schemas = project.queryInt(
        QStringLiteral("SELECT count(*) FROM pg_catalog.pg_namespace WHERE nspname = :schema"),
        {{"schema", gate.schema}}, 0, &ok);
    if (!ok)
        return gate.unreadable(project.lastError());
    // A zero count means the project is gone, reported in ProjectPresence's wording rather than as
    // damage.
    if (schemas == 0)
        return gate.fail(ProjectPresence::goneText(gate.server()));

    // Counts relations, types, functions and triggers of the schema in one query, so a schema far
    // too large is refused before any per-object scan.
    const qint64 objects = project.queryInt(
        QStringLiteral(
            "SELECT (SELECT count(*) FROM pg_catalog.pg_class c WHERE c.relnamespace = n.oid)"
            " + (SELECT count(*) FROM pg_catalog.pg_type t WHERE t.typnamespace = n.oid)"
            " + (SELECT count(*) FROM pg_catalog.pg_proc p WHERE p.pronamespace = n.oid)"
            " + (SELECT count(*) FROM pg_catalog.pg_trigger g JOIN pg_catalog.pg_class c"
            "    ON c.oid = g.tgrelid WHERE c.relnamespace = n.oid)"
            " FROM pg_catalog.pg_namespace n WHERE n.nspname = :schema"),
        {{"schema", gate.schema}}, 0, &ok);
    if (!ok)
        return gate.unreadable(project.lastError());
    if (objects > kMaxObjects)
        return gate.fail(QStringLiteral("服务器 %1 上的工程不是本程序建立的: 对象多于 %2 个")
                             .arg(gate.server())
                             .arg(kMaxObjects));

    QSet<QString> ourTables;
    QSet<QString> ourIndexes;
    const QList<ProjectSchema::Table> schemaTables = ProjectSchema::tables(ProjectSchema::Kind::Project);
    for (const ProjectSchema::Table &table : schemaTables) {
        // Index names are the third space-separated word of each declared index statement,
        // lower-cased; CREATE INDEX idx_x ON t (a) gives idx_x.
        ourTables.insert(table.name.toLower());
        for (const QString &index : table.indexes)
            ourIndexes.insert(index.section(QLatin1Char(' '), 2, 2).toLower());
    }
    QSet<QString> tables;
    // Relations are checked before columns because checkColumns only looks at tables whose names
    // checkRelations has already accepted.
    if (!checkRelations(gate, ourTables, ourIndexes, &tables) || !checkForeignObjects(gate))
        return false;
    for (const ProjectSchema::Table &table : schemaTables) {
        // A declared table missing from the schema is let through only while an upgrade is
        // pending, and its columns are then not checked.
        if (!tables.contains(table.name.toLower())) {
            if (upgradePending)
                continue;
            return gate.missing(QStringLiteral("数据表 \"%1\"").arg(table.name));
        }
        if (!checkColumns(gate, table, upgradePending))
            return false;
    }
    return checkTriggers(gate);
}

} // namespace lumora::store::server
