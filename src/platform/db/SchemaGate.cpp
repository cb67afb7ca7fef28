/*
 * Decides whether each entry of a SQLite schema is a plain table or index of the shape the program
 * makes, returning an empty string when it is and a short description of the first foreign trait
 * otherwise. firstForeignObject() steps through sqlite_schema and hands each row's type, name and
 * CREATE text to judge(). judge() rejects triggers, views, statistics and other system tables, and
 * virtual tables, then tokenises the text and passes tables to judgeTable() and indexes to
 * judgeIndex(). Those two find the column list with matchingClose() and refuse any clause outside
 * the shapes noted above them.
 */
#include "platform/db/SchemaGate.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QList>

#include <cctype>

namespace lumora::db {

namespace {

// One word of a CREATE text: a keyword or bare name (upper-cased), a quoted name, a literal or
// one punctuation character.
struct Token {
    // The kind is chosen by tokenize() from the token's first character.
    enum Kind { Word, Quoted, Literal, Punct } kind;
    QByteArray text;
    // Word text is upper-cased, so it is compared against upper-case keywords.
    bool is(const char *word) const { return kind == Word && text == word; }
    bool punct(char ch) const { return kind == Punct && text.size() == 1 && text.at(0) == ch; }
};

// The words of `sql` as SQLite reads them; false when a string, quoted name or comment is
// left open (SQLite would refuse the text as well).
bool tokenize(const QByteArray &sql, QList<Token> *tokens)
{
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const char ch = sql.at(i);
        if (std::isspace(static_cast<unsigned char>(ch))) {
            ++i;
        } else if (ch == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            // A line comment runs to the newline; reaching the end of the text inside one is no
            // error.
            while (i < n && sql.at(i) != '\n')
                ++i;
        } else if (ch == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            const int end = int(sql.indexOf("*/", i + 2));
            if (end < 0)
                return false;
            // A block comment must close. Otherwise tokenize() returns false and the object is
            // reported as unrecognised.
            i = end + 2;
        } else if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') {
            // A ' quote yields a Literal; ", ` and [ yield a Quoted name. Example: 'it''s' becomes
            // the literal it's, while in [a]]b] the first ] ends the name.
            const char close = ch == '[' ? ']' : ch;
            int j = i + 1;
            QByteArray text;
            for (;;) {
                if (j >= n)
                    return false;
                if (sql.at(j) == close) {
                    // A doubled quote stands for itself (not inside [...]).
                    if (close != ']' && j + 1 < n && sql.at(j + 1) == close) {
                        text += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql.at(j++);
            }
            tokens->append({ch == '\'' ? Token::Literal : Token::Quoted, text});
            i = j + 1;
        } else if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'
                   || static_cast<unsigned char>(ch) >= 0x80) {
            const int start = i;
            // `$` is allowed after the first character, and '.' only when the token began with a
            // digit. So 1.5 is one literal, while a.b becomes the three tokens A, '.' and B.
            while (i < n
                   && (std::isalnum(static_cast<unsigned char>(sql.at(i))) || sql.at(i) == '_'
                       || sql.at(i) == '$' || static_cast<unsigned char>(sql.at(i)) >= 0x80
                       || (sql.at(i) == '.' && std::isdigit(static_cast<unsigned char>(ch)))))
                ++i;
            const QByteArray word = sql.mid(start, i - start);
            // A token that starts with a digit is a Literal; it is upper-cased too, so 1e5 becomes
            // 1E5.
            tokens->append({std::isdigit(static_cast<unsigned char>(ch)) ? Token::Literal
                                                                          : Token::Word,
                            word.toUpper()});
        } else {
            // Any other character becomes its own Punct token, so -1 becomes '-' followed by the
            // literal 1.
            tokens->append({Token::Punct, QByteArray(1, ch)});
            ++i;
        }
    }
    return true;
}

QString quotedName(const QByteArray &name)
{
    // Used only in message text; the name is placed between double quotes as it stands.
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(name));
}

// The words of a column list between the opening '(' at `open` and its closing ')'; the index
// of that ')' in `*close`. False when the brackets do not close.
bool matchingClose(const QList<Token> &t, int open, int *close)
{
    // Counting depth keeps nested brackets, as in DECIMAL(10,2), from ending the list. Counting
    // starts at `open`, so the first '(' makes the depth 1.
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (t.at(i).punct('('))
            ++depth;
        else if (t.at(i).punct(')') && --depth == 0) {
            *close = i;
            return true;
        }
    }
    return false;
}

// A table as we make it: CREATE TABLE name (column type [PRIMARY KEY] [DEFAULT literal], ...).
QString judgeTable(const QByteArray &name, const QList<Token> &t)
{
    const QString what = QStringLiteral("数据表 %1").arg(quotedName(name));
    if (t.size() < 4 || !t.at(0).is("CREATE") || !t.at(1).is("TABLE"))
        return what + QStringLiteral(" 的定义不是普通数据表");
    int open = 2;
    // Everything between TABLE and the first '(' is the name part, which may include IF NOT EXISTS
    // or a schema prefix.
    while (open < t.size() && !t.at(open).punct('('))
        ++open;
    int close = -1;
    if (open >= t.size() || !matchingClose(t, open, &close))
        return what + QStringLiteral(" 的定义不是普通数据表");
    // Nothing may follow the column list: no WITHOUT ROWID, no STRICT, no "AS SELECT".
    for (int i = close + 1; i < t.size(); ++i) {
        // Only trailing ';' tokens may follow the closing bracket.
        if (!t.at(i).punct(';'))
            return what + QStringLiteral(" 带有表选项 (%1)").arg(QString::fromUtf8(t.at(i).text));
    }
    for (int i = 2; i < open; ++i) {
        // AS before the bracket marks CREATE TABLE … AS SELECT (…), which has no column list of
        // its own.
        if (t.at(i).is("AS") || t.at(i).is("TEMP") || t.at(i).is("TEMPORARY"))
            return what + QStringLiteral(" 的定义不是普通数据表");
    }
    // Only bare words match these keywords; a name written in quotes is a Quoted token and passes.
    for (int i = open + 1; i < close; ++i) {
        const Token &k = t.at(i);
        if (k.is("CHECK"))
            return what + QStringLiteral(" 带有 CHECK 约束");
        if (k.is("AS") || k.is("GENERATED"))
            return what + QStringLiteral(" 带有计算列");
        if (k.is("REFERENCES") || k.is("FOREIGN"))
            return what + QStringLiteral(" 带有外键");
        if (k.is("COLLATE"))
            return what + QStringLiteral(" 带有排序规则");
        // A default made of a bracketed expression is refused, while DEFAULT 0 or DEFAULT 'x'
        // passes.
        if (k.is("DEFAULT") && i + 1 < close && t.at(i + 1).punct('('))
            return what + QStringLiteral(" 带有表达式默认值");
        if (k.is("AUTOINCREMENT"))
            return what + QStringLiteral(" 带有自动增量");
    }
    return {};
}

// An index as we make it: CREATE [UNIQUE] INDEX name ON table (column [ASC|DESC], ...).
QString judgeIndex(const QByteArray &name, const QList<Token> &t)
{
    const QString what = QStringLiteral("索引 %1").arg(quotedName(name));
    int i = 0;
    // The check is on t.at(0); i is then 1, where an optional UNIQUE may stand.
    if (t.size() < 2 || !t.at(i++).is("CREATE"))
        return what + QStringLiteral(" 的定义不是普通索引");
    if (t.at(i).is("UNIQUE"))
        ++i;
    if (i >= t.size() || !t.at(i++).is("INDEX"))
        return what + QStringLiteral(" 的定义不是普通索引");
    int open = i;
    // The index name, ON and the table name lie before the '('.
    while (open < t.size() && !t.at(open).punct('('))
        ++open;
    int close = -1;
    if (open >= t.size() || !matchingClose(t, open, &close))
        return what + QStringLiteral(" 的定义不是普通索引");
    for (int j = close + 1; j < t.size(); ++j) {
        // Only ';' may follow the list. A WHERE gets its own message, and anything else is
        // refused.
        if (t.at(j).is("WHERE"))
            return what + QStringLiteral(" 是部分索引 (WHERE)");
        if (!t.at(j).punct(';'))
            return what + QStringLiteral(" 的定义不是普通索引");
    }
    // Each entry: one name, then at most ASC or DESC.
    int words = 0;
    // `words` counts the tokens of the current entry. "a DESC" counts 2 and passes; "a b" fails
    // because the second word is neither ASC nor DESC; "lower(a)" fails on the '('. An empty entry
    // such as ",," or an empty list is refused.
    for (int j = open + 1; j < close; ++j) {
        const Token &k = t.at(j);
        if (k.punct(',')) {
            if (words == 0)
                return what + QStringLiteral(" 的定义不是普通索引");
            words = 0;
            continue;
        }
        if (k.kind == Token::Punct || k.kind == Token::Literal || k.is("COLLATE")
            || (words > 0 && !k.is("ASC") && !k.is("DESC")) || words > 1)
            return what + QStringLiteral(" 建立在表达式上");
        ++words;
    }
    if (words == 0)
        return what + QStringLiteral(" 的定义不是普通索引");
    return {};
}

} // namespace

QString SchemaGate::judge(const QByteArray &type, const QByteArray &name, const QByteArray &sql)
{
    // The type is the first column of sqlite_schema, in lower case.
    if (type == "trigger")
        return QStringLiteral("触发器 %1").arg(quotedName(name));
    if (type == "view")
        return QStringLiteral("视图 %1").arg(quotedName(name));
    const QByteArray lower = name.toLower();
    if (lower.startsWith("sqlite_stat"))
        return QStringLiteral("统计表 %1").arg(quotedName(name));
    // SQLite's own indexes for UNIQUE and PRIMARY KEY have no CREATE text and are accepted only
    // then. A sqlite_autoindex_ name that has text falls through to the system-object check.
    if (type == "index" && lower.startsWith("sqlite_autoindex_") && sql.isEmpty())
        return {};
    if (lower.startsWith("sqlite_"))
        return QStringLiteral("系统表 %1").arg(quotedName(name));
    QList<Token> tokens;
    if (!tokenize(sql, &tokens))
        return QStringLiteral("对象 %1 的定义无法识别").arg(quotedName(name));
    // These checks on the text catch a virtual table, view or trigger whatever its type column
    // says. Index 2 covers forms such as CREATE TEMP VIEW.
    if (tokens.size() > 2 && tokens.at(0).is("CREATE") && tokens.at(1).is("VIRTUAL"))
        return QStringLiteral("虚拟表 %1").arg(quotedName(name));
    if (tokens.size() > 2 && tokens.at(0).is("CREATE")
        && (tokens.at(1).is("VIEW") || tokens.at(2).is("VIEW")))
        return QStringLiteral("视图 %1").arg(quotedName(name));
    if (tokens.size() > 2 && tokens.at(0).is("CREATE")
        && (tokens.at(1).is("TRIGGER") || tokens.at(2).is("TRIGGER")))
        return QStringLiteral("触发器 %1").arg(quotedName(name));
    if (type == "table")
        return judgeTable(name, tokens);
    if (type == "index")
        return judgeIndex(name, tokens);
    // Any type other than table or index is foreign.
    return QStringLiteral("对象 %1 (%2)").arg(quotedName(name), QString::fromUtf8(type));
}

QString SchemaGate::firstForeignObject(sqlite3 *db, int *readError)
{
    *readError = SQLITE_OK;
    sqlite3_stmt *rows = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql, rootpage FROM sqlite_schema", -1,
                                &rows, nullptr);
    QString foreign;
    // If prepare fails, rc is not SQLITE_OK and the loop never runs, so the failure is reported
    // through readError.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(rows);
        if (rc != SQLITE_ROW)
            break;
        // column_text is called before column_bytes, as SQLite requires. A NULL sql field gives an
        // empty array, which judge() treats as having no text.
        const auto field = [rows](int i) {
            return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(rows, i)),
                              sqlite3_column_bytes(rows, i));
        };
        foreign = judge(field(0), field(1), field(2));
        // A table or index without pages of its own is no table of ours, whatever its text.
        if (foreign.isEmpty() && sqlite3_column_int64(rows, 3) <= 0)
            foreign = QStringLiteral("对象 %1 没有数据页").arg(quotedName(field(1)));
        if (!foreign.isEmpty())
            break;
    }
    // A scan that ends without finding anything but not at SQLITE_DONE is a read error. It is
    // taken from the connection's error code, or SQLITE_ERROR if rc is SQLITE_OK.
    if (foreign.isEmpty() && rc != SQLITE_DONE)
        *readError = rc == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(db);
    // Also called when prepare failed; SQLite's finalize does nothing for a null statement.
    sqlite3_finalize(rows);
    return foreign;
}

} // namespace lumora::db
