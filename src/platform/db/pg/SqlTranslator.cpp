#include "platform/db/pg/SqlTranslator.h"

#include <QList>

namespace lumora::db::pg {

namespace {

enum class Kind { Space, Comment, Word, Quoted, String, Param, Punct };

struct Token {
    Kind kind;
    QString text;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// A quoted name as the server reads it: lower case (as it folds our unquoted names), with any
// quote inside doubled.
QString quotedName(const QString &name)
{
    QString out = name.toLower();
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The length of a dollar-quote tag ("$$", "$body$") starting at `at`; 0 when there is none.
qsizetype dollarTag(const QString &sql, qsizetype at)
{
    qsizetype i = at + 1;
    while (i < sql.size() && (sql.at(i).isLetter() || sql.at(i) == QLatin1Char('_')))
        ++i;
    return i < sql.size() && sql.at(i) == QLatin1Char('$') ? i - at + 1 : 0;
}

// Splits a statement into tokens. Strings, quoted names and comments are whole tokens, so
// nothing inside them is ever read as a keyword or a parameter. An unterminated string or
// name runs to the end (the server then refuses the statement).
QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            tokens.append({Kind::Space, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            tokens.append({Kind::Comment, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            tokens.append({Kind::Comment, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.append({Kind::String, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('$') && dollarTag(sql, i) > 0) {
            // A dollar-quoted text of the server's own (a function body): one whole token.
            const qsizetype tagSize = dollarTag(sql, i);
            const QString tag = sql.mid(i, tagSize);
            const qsizetype end = sql.indexOf(tag, i + tagSize);
            i = end < 0 ? n : end + tagSize;
            tokens.append({Kind::String, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quoted name; a doubled quote stands for one.
            QString name;
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        name += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql.at(i++);
            }
            tokens.append({Kind::Quoted, quotedName(name)});
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = sql.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? n : end + 1;
            const QString name = sql.mid(start + 1, (end < 0 ? n : end) - start - 1);
            tokens.append({Kind::Quoted, quotedName(name)});
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            tokens.append({Kind::Punct, QStringLiteral("::")});
            i += 2;
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@')) && i + 1 < n
                   && isWordChar(sql.at(i + 1)) && sql.at(i + 1) != QLatin1Char('$')) {
            ++i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            tokens.append({Kind::Param, sql.mid(start, i - start)});
        } else if (isWordChar(c)) {
            // A number keeps its decimal point.
            while (i < n && (isWordChar(sql.at(i))
                             || (sql.at(i) == QLatin1Char('.') && i + 1 < n
                                 && sql.at(i + 1).isDigit() && sql.at(start).isDigit())))
                ++i;
            tokens.append({Kind::Word, sql.mid(start, i - start)});
        } else {
            tokens.append({Kind::Punct, QString(c)});
            ++i;
        }
    }
    return tokens;
}

bool significant(const Token &t)
{
    return t.kind != Kind::Space && t.kind != Kind::Comment;
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Index of the next significant token after `i` (tokens.size() when none).
qsizetype nextSignificant(const QList<Token> &tokens, qsizetype i)
{
    ++i;
    while (i < tokens.size() && !significant(tokens.at(i)))
        ++i;
    return i;
}

QString joined(const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype i = from; i < to && i < tokens.size(); ++i)
        out += tokens.at(i).text;
    return out;
}

// The server's type for a column type of the file engine, by that engine's rules of affinity.
QString serverType(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("bigint");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("text");
    if (t.contains(QLatin1String("BLOB")))
        return QStringLiteral("bytea");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMERIC"))
        || t.contains(QLatin1String("DECIMAL")))
        return QStringLiteral("double precision");
    if (t.contains(QLatin1String("BOOL")))
        return QStringLiteral("bigint");
    // No type, or one the file engine stores as given (DATE, DATETIME): our values are texts.
    return QStringLiteral("text");
}

bool startsConstraint(const Token &t)
{
    static const char *const words[] = {"CONSTRAINT", "PRIMARY", "NOT",     "NULL",
                                        "DEFAULT",    "UNIQUE",  "CHECK",   "REFERENCES",
                                        "COLLATE",    "GENERATED", "AS"};
    for (const char *w : words) {
        if (isWord(t, w))
            return true;
    }
    return false;
}

bool startsTableConstraint(const Token &t)
{
    return isWord(t, "CONSTRAINT") || isWord(t, "PRIMARY") || isWord(t, "UNIQUE")
           || isWord(t, "CHECK") || isWord(t, "FOREIGN");
}

// Rewrites the column list of a CREATE TABLE (tokens already translated word by word) between
// the parentheses at `open` and `close`. Returns the new statement text.
QString createTable(const QList<Token> &tokens, qsizetype open, qsizetype close)
{
    // Split the column list at its top-level commas.
    QList<QPair<qsizetype, qsizetype>> parts;
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype i = open + 1; i < close; ++i) {
        const Token &t = tokens.at(i);
        if (t.kind != Kind::Punct)
            continue;
        if (t.text == QLatin1String("("))
            ++depth;
        else if (t.text == QLatin1String(")"))
            --depth;
        else if (t.text == QLatin1String(",") && depth == 0) {
            parts.append({from, i});
            from = i + 1;
        }
    }
    parts.append({from, close});

    QStringList defs;
    QString rowidKey;
    bool hasRowid = false;
    for (const auto &[begin, end] : parts) {
        const qsizetype nameAt = nextSignificant(tokens, begin - 1);
        if (nameAt >= end)
            continue;
        const Token &name = tokens.at(nameAt);
        if (startsTableConstraint(name)) {
            defs << joined(tokens, nameAt, end).trimmed();
            continue;
        }
        qsizetype typeEnd = nextSignificant(tokens, nameAt);
        QString declared;
        int typeDepth = 0;
        while (typeEnd < end) {
            const Token &t = tokens.at(typeEnd);
            if (typeDepth == 0 && startsConstraint(t))
                break;
            if (t.kind == Kind::Punct && t.text == QLatin1String("("))
                ++typeDepth;
            else if (t.kind == Kind::Punct && t.text == QLatin1String(")"))
                --typeDepth;
            if (significant(t))
                declared += t.text;
            ++typeEnd;
        }
        QString rest;
        bool primaryKey = false;
        for (qsizetype i = typeEnd; i < end; ++i) {
            if (isWord(tokens.at(i), "AUTOINCREMENT"))
                continue;
            if (isWord(tokens.at(i), "PRIMARY"))
                primaryKey = true;
            rest += tokens.at(i).text;
        }
        const QString bare = name.kind == Kind::Quoted ? name.text.mid(1, name.text.size() - 2)
                                                         : name.text.toLower();
        if (bare == QLatin1String("rowid") || bare == QLatin1String("oid")
            || bare == QLatin1String("_rowid_"))
            hasRowid = true;
        // Only a column declared exactly INTEGER PRIMARY KEY is the file engine's rowid.
        if (primaryKey && declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            rowidKey = name.text;
        QString def = name.text + QLatin1Char(' ') + serverType(declared);
        const QString tail = rest.simplified();
        if (!tail.isEmpty())
            def += QLatin1Char(' ') + tail;
        defs << def;
    }
    // WITHOUT ROWID tables have none; the server has no such clause.
    qsizetype tailAt = close + 1;
    const qsizetype without = nextSignificant(tokens, close);
    bool withoutRowid = false;
    if (without < tokens.size() && isWord(tokens.at(without), "WITHOUT")) {
        const qsizetype rowid = nextSignificant(tokens, without);
        if (rowid < tokens.size() && isWord(tokens.at(rowid), "ROWID")) {
            withoutRowid = true;
            tailAt = rowid + 1;
        }
    }
    if (!hasRowid && !withoutRowid) {
        defs << (rowidKey.isEmpty()
                     ? QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY")
                     : QStringLiteral("rowid bigint GENERATED ALWAYS AS (%1) STORED").arg(rowidKey));
    }
    return joined(tokens, 0, open) + QLatin1Char('(') + defs.join(QStringLiteral(", "))
           + QLatin1Char(')') + joined(tokens, tailAt, tokens.size());
}

// ALTER TABLE t ADD [COLUMN] name type ...: the type mapped as in CREATE TABLE.
void addedColumnType(QList<Token> &tokens, qsizetype alter)
{
    qsizetype i = nextSignificant(tokens, alter);
    if (i >= tokens.size() || !isWord(tokens.at(i), "TABLE"))
        return;
    while (i < tokens.size() && !isWord(tokens.at(i), "ADD"))
        ++i;
    i = nextSignificant(tokens, i);
    if (i < tokens.size() && isWord(tokens.at(i), "COLUMN"))
        i = nextSignificant(tokens, i);
    if (i >= tokens.size() || isWord(tokens.at(i), "CONSTRAINT"))
        return;
    const qsizetype typeBegin = nextSignificant(tokens, i);
    qsizetype typeEnd = typeBegin;
    QString declared;
    int depth = 0;
    while (typeEnd < tokens.size()) {
        const Token &t = tokens.at(typeEnd);
        if (depth == 0 && startsConstraint(t))
            break;
        if (t.text == QLatin1String("("))
            ++depth;
        else if (t.text == QLatin1String(")"))
            --depth;
        if (significant(t))
            declared += t.text;
        ++typeEnd;
    }
    if (typeBegin >= tokens.size())
        return;
    tokens[typeBegin].kind = Kind::Word;
    tokens[typeBegin].text = serverType(declared) + QLatin1Char(' ');
    for (qsizetype k = typeBegin + 1; k < typeEnd; ++k)
        tokens[k].text.clear();
}

// The words that may follow a table or subquery in FROM when it has no name of its own.
bool followsTable(const Token &t)
{
    static const char *const follows[] = {"WHERE", "UNION",  "ORDER",     "GROUP",  "LIMIT",
                                          "JOIN",  "LEFT",   "INNER",     "CROSS",  "ON",
                                          "HAVING", "EXCEPT", "INTERSECT", "OFFSET", "WINDOW",
                                          "NATURAL", "RIGHT", "FULL",      "USING",  "OUTER"};
    for (const char *word : follows) {
        if (isWord(t, word))
            return true;
    }
    return false;
}

// True when the table reference ending before `after` is followed by a name of its own.
bool hasOwnName(const QList<Token> &tokens, qsizetype after)
{
    if (after >= tokens.size())
        return false;
    const Token &t = tokens.at(after);
    return t.kind == Kind::Quoted || (t.kind == Kind::Word && !followsTable(t));
}

// The file engine's schema table, read from the server's catalog for the current schema: its
// tables and indexes, an index the server made for a key named as the file engine names its
// own ("sqlite_autoindex_..."). No CREATE texts: the server keeps none.
const char *const kSchemaTable =
    "(SELECT CASE c.relkind WHEN 'i' THEN 'index' ELSE 'table' END::text AS type,"
    " CASE WHEN k.conindid IS NOT NULL THEN 'sqlite_autoindex_' || t.relname::text || '_1'"
    " ELSE c.relname::text END AS name, coalesce(t.relname, c.relname)::text AS tbl_name,"
    " 0 AS rootpage, NULL::text AS sql, c.oid::bigint AS rowid FROM pg_class c"
    " LEFT JOIN pg_index x ON x.indexrelid = c.oid LEFT JOIN pg_class t ON t.oid = x.indrelid"
    " LEFT JOIN pg_constraint k ON k.conindid = c.oid AND k.contype IN ('p', 'u')"
    " WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'i'))";

// The file engine's table_info() of a table of the current schema (the rowid column left out,
// as the file engine's is hidden), types named as that engine names our declared types.
QString tableInfo(const QString &table)
{
    return QStringLiteral(
               "(SELECT (a.attnum - 1)::bigint AS cid, a.attname::text AS name, CASE a.atttypid "
               "WHEN 20 THEN 'INTEGER' WHEN 21 THEN 'INTEGER' WHEN 23 THEN 'INTEGER' "
               "WHEN 17 THEN 'BLOB' WHEN 700 THEN 'REAL' WHEN 701 THEN 'REAL' ELSE 'TEXT' END AS type, "
               "CASE WHEN a.attnotnull THEN 1 ELSE 0 END AS notnull, NULL::text AS dflt_value, "
               "0 AS pk FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
               "WHERE c.relnamespace = current_schema()::regnamespace AND lower(c.relname) = "
               "lower(%1) AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid' "
               "ORDER BY a.attnum)")
        .arg(table);
}

// sqlite_schema / sqlite_master and pragma_table_info(...) in FROM become the catalog
// subqueries above.
void catalogTables(QList<Token> &tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token &t = tokens[i];
        if (isWord(t, "sqlite_schema") || isWord(t, "sqlite_master")) {
            const QString alias = t.text.toLower();
            t.text = QString::fromLatin1(kSchemaTable);
            if (!hasOwnName(tokens, nextSignificant(tokens, i)))
                t.text += QStringLiteral(" AS ") + alias;
        } else if (isWord(t, "pragma_table_info")) {
            const qsizetype open = nextSignificant(tokens, i);
            if (open >= tokens.size() || tokens.at(open).text != QLatin1String("("))
                continue;
            qsizetype close = open + 1;
            while (close < tokens.size() && tokens.at(close).text != QLatin1String(")"))
                ++close;
            if (close >= tokens.size())
                return;
            QString argument = joined(tokens, open + 1, close).trimmed();
            if (argument.startsWith(QLatin1Char('"')))
                argument = QLatin1Char('\'') + argument.mid(1, argument.size() - 2) + QLatin1Char('\'');
            t.text = tableInfo(argument);
            for (qsizetype k = i + 1; k <= close; ++k)
                tokens[k].text.clear();
            if (!hasOwnName(tokens, nextSignificant(tokens, close)))
                t.text += QStringLiteral(" AS pragma_table_info");
        }
    }
}

// The ")" that closes the "(" at `open`; tokens.size() when it is not closed.
qsizetype matchingClose(const QList<Token> &tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype close = open; close < tokens.size(); ++close) {
        if (tokens.at(close).kind != Kind::Punct)
            continue;
        if (tokens.at(close).text == QLatin1String("("))
            ++depth;
        else if (tokens.at(close).text == QLatin1String(")") && --depth == 0)
            return close;
    }
    return tokens.size();
}

// The file engine takes a subquery in FROM without a name; the server wants one: each gets
// lumora_sub<n> where it has none.
void nameSubqueries(QList<Token> &tokens)
{
    int named = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!isWord(tokens.at(i), "FROM") && !isWord(tokens.at(i), "JOIN"))
            continue;
        const qsizetype open = nextSignificant(tokens, i);
        if (open >= tokens.size() || tokens.at(open).text != QLatin1String("("))
            continue;
        const qsizetype close = matchingClose(tokens, open);
        if (close >= tokens.size())
            return;
        if (!hasOwnName(tokens, nextSignificant(tokens, close)))
            tokens[close].text += QStringLiteral(" AS lumora_sub%1").arg(++named);
    }
}

} // namespace

TranslatedSql translateSql(const QString &sql)
{
    TranslatedSql out;
    QList<Token> tokens = tokenize(sql);

    const qsizetype first = nextSignificant(tokens, -1);
    const auto firstIs = [&](const char *word) {
        return first < tokens.size() && isWord(tokens.at(first), word);
    };

    if (firstIs("PRAGMA")) {
        const qsizetype what = nextSignificant(tokens, first);
        if (what < tokens.size() && isWord(tokens.at(what), "table_info")) {
            // PRAGMA table_info(t) reads as SELECT * FROM pragma_table_info('t').
            QString table = joined(tokens, nextSignificant(tokens, what), tokens.size()).trimmed();
            while (table.endsWith(QLatin1Char(';')))
                table.chop(1);
            table = table.mid(1, table.size() - 2).trimmed(); // the parentheses
            if (table.startsWith(QLatin1Char('"')) || table.startsWith(QLatin1Char('\'')))
                table = table.mid(1, table.size() - 2);
            table.replace(QLatin1Char('\''), QStringLiteral("''"));
            return translateSql(QStringLiteral("SELECT * FROM pragma_table_info('%1')").arg(table));
        }
        out.localQuery = joined(tokens, first, tokens.size()).simplified().toLower();
        if (out.localQuery.endsWith(QLatin1Char(';')))
            out.localQuery.chop(1);
        out.returnsRows = true;
        return out;
    }

    // Only a rowid in what a query returns counts (before its first FROM), not one it sorts by.
    bool pastFrom = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token &t = tokens[i];
        if (t.kind == Kind::Param) {
            const QString name = QLatin1Char(':') + t.text.mid(1).toLower();
            qsizetype number = out.parameters.indexOf(name);
            if (number < 0) {
                out.parameters << name;
                number = out.parameters.size() - 1;
            }
            t.text = QLatin1Char('$') + QString::number(number + 1);
            continue;
        }
        if (t.kind == Kind::Quoted && t.text == QLatin1String("\"rowid\"") && !pastFrom)
            out.namesRowid = true;
        if (t.kind != Kind::Word)
            continue;
        const qsizetype after = nextSignificant(tokens, i);
        const bool call = after < tokens.size() && tokens.at(after).text == QLatin1String("(");
        if (isWord(t, "LIKE")) {
            t.text = QStringLiteral("ILIKE");
        } else if (isWord(t, "FROM")) {
            pastFrom = true;
        } else if (isWord(t, "ROWID")) {
            out.namesRowid = out.namesRowid || !pastFrom;
        } else if (isWord(t, "RETURNING")) {
            out.returnsRows = true;
        } else if (call && isWord(t, "TYPEOF")) {
            t.text = QStringLiteral("public.lumora_typeof");
        } else if (call && isWord(t, "IFNULL")) {
            t.text = QStringLiteral("coalesce");
        } else if (call && isWord(t, "TOTAL_CHANGES")) {
            out.localQuery = QStringLiteral("total_changes");
        } else if (isWord(t, "NOCASE")) {
            // Only after COLLATE: find the word before.
            qsizetype before = i - 1;
            while (before >= 0 && !significant(tokens.at(before)))
                --before;
            if (before >= 0 && isWord(tokens.at(before), "COLLATE"))
                t.text = QStringLiteral("public.lumora_nocase");
        }
    }

    if (firstIs("BEGIN")) {
        const qsizetype mode = nextSignificant(tokens, first);
        if (mode < tokens.size()
            && (isWord(tokens.at(mode), "IMMEDIATE") || isWord(tokens.at(mode), "DEFERRED")
                || isWord(tokens.at(mode), "EXCLUSIVE")))
            tokens[mode].text.clear();
    }
    out.isInsert = firstIs("INSERT");
    if (firstIs("SELECT") || firstIs("VALUES") || firstIs("WITH") || firstIs("EXPLAIN")
        || firstIs("SHOW"))
        out.returnsRows = true;

    nameSubqueries(tokens);
    catalogTables(tokens);
    if (firstIs("ALTER"))
        addedColumnType(tokens, first);
    QString text;
    if (firstIs("CREATE")) {
        qsizetype i = nextSignificant(tokens, first);
        if (i < tokens.size() && (isWord(tokens.at(i), "TEMP") || isWord(tokens.at(i), "TEMPORARY")))
            i = nextSignificant(tokens, i);
        if (i < tokens.size() && isWord(tokens.at(i), "TABLE")) {
            qsizetype open = i;
            while (open < tokens.size() && tokens.at(open).text != QLatin1String("(")
                   && !isWord(tokens.at(open), "AS"))
                ++open;
            if (open < tokens.size() && tokens.at(open).text == QLatin1String("(")) {
                const qsizetype close = matchingClose(tokens, open);
                if (close < tokens.size())
                    text = createTable(tokens, open, close);
            }
        }
    }
    if (text.isEmpty())
        text = joined(tokens, 0, tokens.size());
    out.text = text.toUtf8();
    return out;
}

QStringList setupStatements()
{
    return {
        // Equal without regard to case (and width), as the file engine's NOCASE for our texts.
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_collation c JOIN pg_namespace n "
                       "ON n.oid = c.collnamespace WHERE n.nspname = 'public' AND c.collname = "
                       "'lumora_nocase') THEN CREATE COLLATION public.lumora_nocase (provider = "
                       "icu, locale = 'und-u-ks-level2', deterministic = false); END IF; END $$"),
        // The file engine's typeof(): 'null', 'integer', 'real', 'text' or 'blob'.
        QStringLiteral("CREATE OR REPLACE FUNCTION public.lumora_typeof(anyelement) RETURNS text "
                       "LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL THEN 'null' "
                       "WHEN pg_typeof($1) IN ('bigint'::regtype, 'integer'::regtype, "
                       "'smallint'::regtype, 'boolean'::regtype) THEN 'integer' "
                       "WHEN pg_typeof($1) IN ('double precision'::regtype, 'real'::regtype, "
                       "'numeric'::regtype) THEN 'real' "
                       "WHEN pg_typeof($1) = 'bytea'::regtype THEN 'blob' ELSE 'text' END $$"),
    };
}

bool isValidSchemaName(const QString &name)
{
    if (name.isEmpty() || name.size() > 63 || name.startsWith(QLatin1String("pg_")))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

} // namespace lumora::db::pg
