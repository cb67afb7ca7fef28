#include "FormSource.h"

#include "cell/TCell.h"
#include "cell/formula/CellAddress.h"
#include "cell/model/CellStyle.h"
#include "cell/model/CellData.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace lumora::mkdata {

namespace {

// Largest grid a form may have: forms are pages, not workbooks.
constexpr int kMaxGridCols = 60;
constexpr int kMaxGridRows = 200;

struct Token {
    QString key;   // empty for a plain word or a quoted text
    QString value;
    bool quoted = false;
};

// Splits a line into words, quoted texts ("…", with \" \\ \n) and key=value pairs whose value
// may be quoted. False with a message on an unterminated quote or a bad escape.
bool tokenize(const QString &line, QList<Token> *tokens, QString *message)
{
    int i = 0;
    const int n = int(line.size());
    auto readQuoted = [&](QString *out) {
        ++i; // opening quote
        while (i < n) {
            const QChar c = line.at(i);
            if (c == u'"') {
                ++i;
                return true;
            }
            if (c == u'\\') {
                if (i + 1 >= n) {
                    *message = QStringLiteral("a backslash ends the line");
                    return false;
                }
                const QChar e = line.at(i + 1);
                if (e == u'n')
                    out->append(u'\n');
                else if (e == u'"' || e == u'\\')
                    out->append(e);
                else {
                    *message = QStringLiteral("unknown escape \\%1").arg(e);
                    return false;
                }
                i += 2;
                continue;
            }
            out->append(c);
            ++i;
        }
        *message = QStringLiteral("unterminated quoted text");
        return false;
    };
    while (i < n) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (c == u'"') {
            t.quoted = true;
            if (!readQuoted(&t.value))
                return false;
        } else {
            QString word;
            while (i < n && !line.at(i).isSpace() && line.at(i) != u'=' && line.at(i) != u'"')
                word.append(line.at(i++));
            if (i < n && line.at(i) == u'=') {
                ++i;
                t.key = word;
                if (i < n && line.at(i) == u'"') {
                    t.quoted = true;
                    if (!readQuoted(&t.value))
                        return false;
                } else {
                    while (i < n && !line.at(i).isSpace())
                        t.value.append(line.at(i++));
                }
                if (t.key.isEmpty()) {
                    *message = QStringLiteral("'=' without a name");
                    return false;
                }
            } else if (i < n && line.at(i) == u'"') {
                *message = QStringLiteral("a quote inside the word \"%1\"").arg(word);
                return false;
            } else {
                t.value = word;
            }
        }
        if (i < n && !line.at(i).isSpace()) {
            *message = QStringLiteral("missing space after \"%1\"").arg(t.value);
            return false;
        }
        tokens->append(t);
    }
    return true;
}

// A length in millimetres ("7.5") → tenths of a millimetre.
bool parseMillimetres(const QString &text, int *tenths)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,3}(\\.\\d)?$"));
    if (!re.match(text).hasMatch())
        return false;
    *tenths = qRound(text.toDouble() * 10.0);
    return *tenths > 0;
}

// A list of lengths, each "w" or "n*w".
bool parseLengths(const QList<Token> &tokens, QList<int> *out, QString *message)
{
    for (int k = 1; k < tokens.size(); ++k) {
        const Token &t = tokens.at(k);
        if (!t.key.isEmpty() || t.quoted) {
            *message = QStringLiteral("a length in millimetres expected, got \"%1\"").arg(t.value);
            return false;
        }
        int count = 1;
        QString width = t.value;
        const qsizetype star = t.value.indexOf(u'*');
        if (star >= 0) {
            bool ok = false;
            count = t.value.left(star).toInt(&ok);
            if (!ok || count < 1 || count > kMaxGridRows) {
                *message = QStringLiteral("bad repeat count in \"%1\"").arg(t.value);
                return false;
            }
            width = t.value.mid(star + 1);
        }
        int tenths = 0;
        if (!parseMillimetres(width, &tenths)) {
            *message = QStringLiteral("bad length \"%1\" (millimetres, one decimal at most)").arg(width);
            return false;
        }
        for (int c = 0; c < count; ++c)
            out->append(tenths);
    }
    return true;
}

bool parseRange(const QString &text, CellRect *rect)
{
    const QStringList parts = text.split(u':');
    if (parts.size() > 2)
        return false;
    if (!parseCellName(parts.at(0), &rect->col1, &rect->row1))
        return false;
    rect->col2 = rect->col1;
    rect->row2 = rect->row1;
    if (parts.size() == 2 && !parseCellName(parts.at(1), &rect->col2, &rect->row2))
        return false;
    return rect->col1 <= rect->col2 && rect->row1 <= rect->row2;
}

bool overlaps(const CellRect &a, const CellRect &b)
{
    return a.col1 <= b.col2 && b.col1 <= a.col2 && a.row1 <= b.row2 && b.row1 <= a.row2;
}

int borderStyleOf(const QString &name)
{
    if (name == QLatin1String("thin"))
        return 2;
    if (name == QLatin1String("medium"))
        return 3;
    if (name == QLatin1String("thick"))
        return 4;
    if (name == QLatin1String("none"))
        return 0;
    return -1;
}

bool isNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return re.match(text).hasMatch();
}

// A limit written as an expression of the deviation variables ("V1/30000+20"): digits, V with a
// number, + - * / . and parentheses, and the engine's MIN( and MAX( with their commas for a
// capped limit ("MIN(V1/1000,10)": h/1000 and at most 10), so the text can only ever compute a
// number. Sets `highest` to the largest variable number named. Whether it computes is checked
// later.
bool isLimitExpression(const QString &text, int *highest)
{
    static const QRegularExpression chars(QStringLiteral("^[0-9VMINAX+\\-*/.(),]{1,80}$"));
    static const QRegularExpression variable(QStringLiteral("V(\\d{0,3})"));
    static const QRegularExpression words(QStringLiteral("[MINAX]+"));
    if (!chars.match(text).hasMatch())
        return false;
    // Letters other than V only as MIN or MAX opening their parentheses; commas only inside them.
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if ((m.captured() != QLatin1String("MIN") && m.captured() != QLatin1String("MAX"))
            || text.mid(m.capturedEnd(), 1) != QLatin1String("("))
            return false;
    }
    if (text.contains(u',') && !words.match(text).hasMatch())
        return false;
    int depth = 0;
    for (const QChar ch : text) {
        depth += ch == u'(' ? 1 : ch == u')' ? -1 : 0;
        if (depth < 0)
            return false;
    }
    if (depth != 0)
        return false;
    *highest = 0;
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int n = m.captured(1).toInt();
        if (m.captured(1).isEmpty() || n < 1)
            return false;
        *highest = std::max(*highest, n);
    }
    return true;
}

// The variable number of "V12" and the like.
int highestVariable(const QString &limit)
{
    int highest = 0;
    return isNumber(limit) || !isLimitExpression(limit, &highest) ? 0 : highest;
}

// True when `condition` computes a number with VC, the scales and `variables` variables
// defined; a limit expression such as "V1/" or "()" does not.
bool conditionComputes(const QString &condition, int variables)
{
    cell::TCell scratch;
    scratch.DefineDoubleVar(QStringLiteral("VC"), 0.0);
    scratch.DefineDoubleVar(QStringLiteral("GBScale"), 1.0);
    scratch.DefineDoubleVar(QStringLiteral("QBScale"), 1.0);
    for (int k = 1; k <= variables; ++k)
        scratch.DefineDoubleVar(QStringLiteral("V%1").arg(k), 1.0);
    int kind = -1;
    scratch.CalcNumFormula(condition, 1, 1, 0, kind);
    return kind == 0;
}

// The merged area holding a cell (the cell itself when it is not merged).
CellRect areaAt(const QList<CellRect> &merges, int col, int row)
{
    for (const CellRect &r : merges)
        if (r.col1 <= col && col <= r.col2 && r.row1 <= row && row <= r.row2)
            return r;
    return CellRect{col, row, col, row};
}

// Alternative groups: when a row holds several definitions, the program picks the one whose
// column has a ticked "Multigroup" cell above it, walking up the definition's first column one
// merged area at a time, and it clears the other headers of a group by walking sideways over
// adjacent header cells. A layout where a definition meets no header, two headers, or a header
// shared with another definition, or where the headers of a row are not side by side, makes
// the row unusable; say which statement is at fault.
bool checkGroups(const FormSource &form, const QList<CellRect> &merges, int *line, QString *message)
{
    QHash<quint32, const FormStatement *> noted; // top-left cell → its last note statement
    auto key = [](int col, int row) { return quint32(col) << 16 | quint32(row); };
    for (const FormStatement &st : form.statements)
        if ((st.kind == FormStatement::Cell && st.hasNote) || st.kind == FormStatement::Deviation)
            noted.insert(key(st.rect.col1, st.rect.row1), &st);
    QMap<int, QList<const FormStatement *>> byRow;
    for (const FormStatement &st : form.statements)
        if (st.kind == FormStatement::Deviation)
            byRow[st.rect.row1] << &st;
    for (auto it = byRow.cbegin(); it != byRow.cend(); ++it) {
        const QList<const FormStatement *> &defs = it.value();
        if (defs.size() < 2)
            continue;
        QList<CellRect> headers;
        for (const FormStatement *d : defs) {
            *line = d->line;
            for (const FormStatement *other : defs)
                if (d->measured.col1 <= other->rect.col2) {
                    *message = QStringLiteral("the measured cells of a row with several definitions "
                                              "must lie right of all of them");
                    return false;
                }
            QList<CellRect> found;
            for (int row = d->rect.row1 - 1; row >= 1;) {
                const CellRect area = areaAt(merges, d->rect.col1, row);
                const FormStatement *st = noted.value(key(area.col1, area.row1));
                if (st && st->kind == FormStatement::Cell
                    && st->note.section(u'\n', 0, 0).trimmed().compare(QLatin1String("Multigroup"),
                                                                       Qt::CaseInsensitive) == 0) {
                    if (!st->list.contains(QStringLiteral("√"))) {
                        *line = st->line;
                        *message = QStringLiteral("a \"Multigroup\" cell needs a list with \"√\"");
                        return false;
                    }
                    found << area;
                }
                row = area.row1 - 1;
            }
            if (found.size() != 1) {
                *message = QStringLiteral("in a row with several definitions each needs exactly one "
                                          "\"Multigroup\" cell above its first column (found %1)")
                               .arg(found.size());
                return false;
            }
            for (const CellRect &h : std::as_const(headers))
                if (h.col1 == found.at(0).col1 && h.row1 == found.at(0).row1) {
                    *message = QStringLiteral("two definitions of the row share one \"Multigroup\" cell");
                    return false;
                }
            headers << found.at(0);
        }
        std::sort(headers.begin(), headers.end(),
                  [](const CellRect &a, const CellRect &b) { return a.col1 < b.col1; });
        for (int k = 1; k < headers.size(); ++k)
            if (headers.at(k).row1 != headers.at(0).row1
                || headers.at(k).col1 != headers.at(k - 1).col2 + 1) {
                *message = QStringLiteral("the \"Multigroup\" cells of one row's definitions must "
                                          "stand side by side in one row");
                return false;
            }
    }
    return true;
}

// The standard part of a clause key ("GB50204-2015", "GB/T50107-2010"): one word without 第.
bool isClausePrefix(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s第]{1,40}$"));
    return re.match(text).hasMatch();
}

// A whole clause key: the standard followed by a clause number ("GB50204-2015第4.2.1条").
bool isClauseKey(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s第]{1,40}第[0-9]{1,3}(\\.[0-9]{1,3}){1,4}条$"));
    return re.match(text).hasMatch();
}

// Links cells to the clause library. A cell given clause= keeps that key; with the form's
// "clauses" prefix, every other cell whose final text is a clause number and that has no note
// gets the prefix followed by the number. A note holds one meaning only, so a clause= cell that
// also has a note (its own, a deviation definition's or the variables of B2) is refused, as are
// two different clauses for one cell. False with the statement's line and a message.
bool linkClauses(FormSource *form, int variablesLine, int *line, QString *message)
{
    auto key = [](int col, int row) { return quint32(col) << 16 | quint32(row); };
    QHash<quint32, int> noteLine; // top-left cell → the line of the first statement giving a note
    QHash<quint32, int> lastText; // top-left cell → the last statement giving it a text
    if (!form->variables.isEmpty())
        noteLine.insert(key(2, 2), variablesLine);
    for (int k = 0; k < form->statements.size(); ++k) {
        const FormStatement &st = form->statements.at(k);
        const quint32 at = key(st.rect.col1, st.rect.row1);
        if ((st.kind == FormStatement::Deviation || (st.kind == FormStatement::Cell && st.hasNote))
            && !noteLine.contains(at))
            noteLine.insert(at, st.line);
        if (st.kind == FormStatement::Cell && !st.text.isEmpty())
            lastText.insert(at, k);
    }
    QHash<quint32, QString> given; // top-left cell → its clause= key
    for (const FormStatement &st : std::as_const(form->statements)) {
        if (st.kind != FormStatement::Cell || st.clause.isEmpty())
            continue;
        const quint32 at = key(st.rect.col1, st.rect.row1);
        *line = st.line;
        if (noteLine.contains(at)) {
            *message = QStringLiteral("a cell linked to a clause takes no other note (line %1 gives it one)")
                           .arg(noteLine.value(at));
            return false;
        }
        if (given.contains(at) && given.value(at) != st.clause) {
            *message = QStringLiteral("the cell is already linked to the clause \"%1\"").arg(given.value(at));
            return false;
        }
        given.insert(at, st.clause);
    }
    if (form->clausePrefix.isEmpty())
        return true;
    for (auto it = lastText.cbegin(); it != lastText.cend(); ++it) {
        FormStatement &st = form->statements[it.value()];
        const QString number = st.text.trimmed();
        if (isClauseNumber(number) && !noteLine.contains(it.key()) && !given.contains(it.key()))
            st.clause = form->clausePrefix + number;
    }
    return true;
}

} // namespace

bool isClauseNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^第[0-9]{1,3}(\\.[0-9]{1,3}){1,4}条$"));
    return re.match(text.trimmed()).hasMatch();
}

bool parseCellName(const QString &text, int *col, int *row)
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]{1,2})([1-9]\\d{0,3})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    int c = 0;
    for (const QChar ch : m.captured(1))
        c = c * 26 + (ch.unicode() - u'A' + 1);
    *col = c;
    *row = m.captured(2).toInt();
    return true;
}

QString deviationCondition(const QString &lower, const QString &upper, const QString &scale)
{
    // A number stays bare ("-5*GBScale"); an expression is bracketed so that the scale
    // multiplies all of it ("(V1/30000+20)*GBScale").
    auto term = [&](const QString &op, const QString &limit) {
        const QString value = isNumber(limit) ? limit : QStringLiteral("(%1)").arg(limit);
        return QStringLiteral("(VC%1%2*%3)").arg(op, value, scale);
    };
    if (upper.isEmpty())
        return term(QStringLiteral(">="), lower);
    if (lower.isEmpty())
        return term(QStringLiteral("<="), upper);
    return term(QStringLiteral(">="), lower) + QStringLiteral(" and ") + term(QStringLiteral("<="), upper);
}

bool parseFormSource(const QString &path, FormSource *form, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) {
        *error = QStringLiteral("%1:1: the file is not valid UTF-8").arg(path);
        return false;
    }
    return parseFormText(path, text, form, error);
}

bool parseFormText(const QString &path, const QString &text, FormSource *form, QString *error)
{
    *form = FormSource();
    form->file = path;
    const QStringList lines = text.split(u'\n');
    QStringList seen; // header statements given once
    QList<CellRect> merges;
    int lineNo = 0;
    int variablesLine = 0;
    auto fail = [&](const QString &message) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(message);
        return false;
    };
    for (const QString &raw : lines) {
        ++lineNo;
        QString line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        QList<Token> tokens;
        QString message;
        if (!tokenize(trimmed, &tokens, &message))
            return fail(message);
        const Token &head = tokens.at(0);
        if (!head.key.isEmpty() || head.quoted)
            return fail(QStringLiteral("a line starts with a statement name"));
        const QString word = head.value;
        static const QStringList once{QStringLiteral("form"),  QStringLiteral("type"),
                                      QStringLiteral("folder"), QStringLiteral("order"),
                                      QStringLiteral("page"),  QStringLiteral("margins"),
                                      QStringLiteral("grid"),  QStringLiteral("cols"),
                                      QStringLiteral("rows"),  QStringLiteral("font"),
                                      QStringLiteral("variables"), QStringLiteral("clauses")};
        if (once.contains(word)) {
            if (seen.contains(word))
                return fail(QStringLiteral("\"%1\" given twice").arg(word));
            seen << word;
        }
        auto needArgs = [&](int count) {
            if (tokens.size() != count + 1) {
                fail(QStringLiteral("\"%1\" takes %2 value(s)").arg(word).arg(count));
                return false;
            }
            for (int k = 1; k < tokens.size(); ++k)
                if (!tokens.at(k).key.isEmpty()) {
                    fail(QStringLiteral("\"%1\" takes no name=value options").arg(word));
                    return false;
                }
            return true;
        };
        if (word == QLatin1String("form")) {
            if (!needArgs(1))
                return false;
            form->name = tokens.at(1).value.trimmed();
            if (form->name.isEmpty())
                return fail(QStringLiteral("empty form name"));
        } else if (word == QLatin1String("type")) {
            if (!needArgs(1))
                return false;
            static const QList<int> allowed{2, 31, 32, 33, 34, 35, 36};
            bool ok = false;
            form->nodeType = tokens.at(1).value.toInt(&ok);
            if (!ok || !allowed.contains(form->nodeType))
                return fail(QStringLiteral("type must be one of 2, 31, 32, 33, 34, 35, 36"));
        } else if (word == QLatin1String("folder")) {
            if (!needArgs(1))
                return false;
            form->folder = tokens.at(1).value;
            form->folderLine = lineNo;
        } else if (word == QLatin1String("order")) {
            if (!needArgs(1))
                return false;
            bool ok = false;
            form->order = tokens.at(1).value.toInt(&ok);
            if (!ok || form->order < 0)
                return fail(QStringLiteral("order must be a number >= 0"));
        } else if (word == QLatin1String("page")) {
            if (!needArgs(2))
                return false;
            if (tokens.at(1).value != QLatin1String("A4"))
                return fail(QStringLiteral("only A4 paper is known"));
            const QString o = tokens.at(2).value;
            if (o != QLatin1String("portrait") && o != QLatin1String("landscape"))
                return fail(QStringLiteral("page orientation must be portrait or landscape"));
            form->landscape = o == QLatin1String("landscape");
        } else if (word == QLatin1String("margins")) {
            if (!needArgs(4))
                return false;
            for (int k = 0; k < 4; ++k)
                if (!parseMillimetres(tokens.at(k + 1).value, &form->margins[k]))
                    return fail(QStringLiteral("bad margin \"%1\"").arg(tokens.at(k + 1).value));
        } else if (word == QLatin1String("grid")) {
            if (!needArgs(2))
                return false;
            bool ok1 = false, ok2 = false;
            form->cols = tokens.at(1).value.toInt(&ok1);
            form->rows = tokens.at(2).value.toInt(&ok2);
            if (!ok1 || !ok2 || form->cols < 1 || form->rows < 1 || form->cols > kMaxGridCols
                || form->rows > kMaxGridRows)
                return fail(QStringLiteral("grid needs columns (1..%1) and rows (1..%2)")
                                .arg(kMaxGridCols)
                                .arg(kMaxGridRows));
        } else if (word == QLatin1String("cols") || word == QLatin1String("rows")) {
            if (form->cols == 0)
                return fail(QStringLiteral("\"%1\" before \"grid\"").arg(word));
            QList<int> *sizes = word == QLatin1String("cols") ? &form->colWidths : &form->rowHeights;
            if (!parseLengths(tokens, sizes, &message))
                return fail(message);
            const int want = word == QLatin1String("cols") ? form->cols : form->rows;
            if (sizes->size() != want)
                return fail(QStringLiteral("%1 sizes given for %2 %3").arg(sizes->size()).arg(want).arg(word));
        } else if (word == QLatin1String("font")) {
            if (!needArgs(2))
                return false;
            form->defaultFont = tokens.at(1).value;
            bool ok = false;
            form->defaultSize = tokens.at(2).value.toInt(&ok);
            if (!ok || form->defaultSize < 5 || form->defaultSize > 36)
                return fail(QStringLiteral("font size must be 5..36 points"));
        } else if (word == QLatin1String("variables")) {
            if (tokens.size() < 2)
                return fail(QStringLiteral("\"variables\" needs at least one \"description=value\""));
            for (int k = 1; k < tokens.size(); ++k) {
                const Token &t = tokens.at(k);
                static const QRegularExpression value(QStringLiteral("^(-?\\d+(\\.\\d+)?)?$"));
                const qsizetype eq = t.value.indexOf(u'=');
                const QString description = t.value.left(eq).trimmed();
                if (!t.key.isEmpty() || !t.quoted || eq < 0 || description.isEmpty()
                    || description.contains(u'\n') || description.contains(u';')
                    || !value.match(t.value.mid(eq + 1)).hasMatch())
                    return fail(QStringLiteral("a variable is written \"description=value\" (the value a "
                                               "number or empty)"));
                form->variables << description + u'=' + t.value.mid(eq + 1);
            }
            variablesLine = lineNo;
        } else if (word == QLatin1String("clauses")) {
            if (!needArgs(1))
                return false;
            form->clausePrefix = tokens.at(1).value;
            if (!isClausePrefix(form->clausePrefix))
                return fail(QStringLiteral("\"clauses\" takes the standard the clause numbers belong to, "
                                           "one word without 第 (\"GB50204-2015\")"));
        } else if (word == QLatin1String("cell") || word == QLatin1String("lines")
                   || word == QLatin1String("box") || word == QLatin1String("deviation")) {
            if (form->cols == 0)
                return fail(QStringLiteral("\"%1\" before \"grid\"").arg(word));
            if (tokens.size() < 2 || !tokens.at(1).key.isEmpty() || tokens.at(1).quoted)
                return fail(QStringLiteral("\"%1\" needs a cell range such as A1 or A1:C2").arg(word));
            FormStatement st;
            st.line = lineNo;
            if (!parseRange(tokens.at(1).value, &st.rect))
                return fail(QStringLiteral("bad cell range \"%1\"").arg(tokens.at(1).value));
            if (st.rect.col2 > form->cols || st.rect.row2 > form->rows)
                return fail(QStringLiteral("range %1 lies outside the %2x%3 grid")
                                .arg(tokens.at(1).value)
                                .arg(form->cols)
                                .arg(form->rows));
            if (word == QLatin1String("lines") || word == QLatin1String("box")) {
                if (!needArgs(2))
                    return false;
                st.kind = word == QLatin1String("lines") ? FormStatement::Grid : FormStatement::Box;
                st.borderStyle = borderStyleOf(tokens.at(2).value);
                if (st.borderStyle < 0)
                    return fail(QStringLiteral("line style must be thin, medium, thick or none"));
                form->statements << st;
                continue;
            }
            st.kind = word == QLatin1String("cell") ? FormStatement::Cell : FormStatement::Deviation;
            bool hasText = false, hasCells = false;
            for (int k = 2; k < tokens.size(); ++k) {
                const Token &t = tokens.at(k);
                if (t.key.isEmpty() && t.quoted) {
                    if (hasText || st.kind == FormStatement::Deviation)
                        return fail(QStringLiteral("more than one text"));
                    st.text = t.value;
                    hasText = true;
                    continue;
                }
                const QString key = t.key.isEmpty() ? t.value : t.key;
                const bool flag = t.key.isEmpty();
                if (st.kind == FormStatement::Deviation) {
                    if (key == QLatin1String("lower") || key == QLatin1String("upper")) {
                        int highest = 0;
                        if (flag || (!isNumber(t.value) && !isLimitExpression(t.value, &highest)))
                            return fail(QStringLiteral("%1 needs a number or an expression of V1, V2 … "
                                                       "with digits, + - * / . and parentheses (MIN, MAX for a cap)")
                                            .arg(key));
                        (key == QLatin1String("lower") ? st.lower : st.upper) = t.value;
                    } else if (key == QLatin1String("rate") || key == QLatin1String("max")) {
                        static const QRegularExpression re(QStringLiteral("^\\d\\.\\d\\d$"));
                        if (flag || !re.match(t.value).hasMatch())
                            return fail(QStringLiteral("%1 is written like 0.80").arg(key));
                        (key == QLatin1String("rate") ? st.rate : st.maxFactor) = t.value;
                    } else if (key == QLatin1String("cells")) {
                        if (flag || !parseRange(t.value, &st.measured))
                            return fail(QStringLiteral("cells needs a range such as J8:S8"));
                        hasCells = true;
                    } else if (key == QLatin1String("result")) {
                        if (flag || !parseRange(t.value, &st.result))
                            return fail(QStringLiteral("result needs the item's result cell such as X16:Y16"));
                        if (st.result.col2 > form->cols || st.result.row2 > form->rows)
                            return fail(QStringLiteral("result %1 lies outside the %2x%3 grid")
                                            .arg(t.value)
                                            .arg(form->cols)
                                            .arg(form->rows));
                    } else if (key == QLatin1String("decimals")) {
                        bool ok = false;
                        st.decimals = flag ? -1 : t.value.toInt(&ok);
                        if (!ok || st.decimals < 0 || st.decimals > 6)
                            return fail(QStringLiteral("decimals must be 0..6"));
                    } else {
                        return fail(QStringLiteral("unknown deviation option \"%1\"").arg(key));
                    }
                    continue;
                }
                auto needValue = [&]() {
                    if (flag) {
                        fail(QStringLiteral("\"%1\" needs a value (%1=…)").arg(key));
                        return false;
                    }
                    return true;
                };
                if (key == QLatin1String("bold") || key == QLatin1String("italic")
                    || key == QLatin1String("underline") || key == QLatin1String("wrap")
                    || key == QLatin1String("vertical")) {
                    if (!flag)
                        return fail(QStringLiteral("\"%1\" takes no value").arg(key));
                    if (key == QLatin1String("bold"))
                        st.fontStyle |= cell::FontBold;
                    else if (key == QLatin1String("italic"))
                        st.fontStyle |= cell::FontItalic;
                    else if (key == QLatin1String("underline"))
                        st.fontStyle |= cell::FontUnderline;
                    else if (key == QLatin1String("wrap"))
                        st.wrap = true;
                    else
                        st.vertical = true;
                } else if (key == QLatin1String("font")) {
                    if (!needValue())
                        return false;
                    st.font = t.value;
                } else if (key == QLatin1String("size")) {
                    if (!needValue())
                        return false;
                    bool ok = false;
                    st.size = t.value.toInt(&ok);
                    if (!ok || st.size < 5 || st.size > 36)
                        return fail(QStringLiteral("size must be 5..36 points"));
                } else if (key == QLatin1String("align") || key == QLatin1String("valign")) {
                    if (!needValue())
                        return false;
                    static const QList<std::pair<QString, int>> h{
                        {QStringLiteral("left"), cell::AlignLeft},
                        {QStringLiteral("center"), cell::AlignHCenter},
                        {QStringLiteral("right"), cell::AlignRight}};
                    static const QList<std::pair<QString, int>> v{
                        {QStringLiteral("top"), cell::AlignTop},
                        {QStringLiteral("middle"), cell::AlignVCenter},
                        {QStringLiteral("bottom"), cell::AlignBottom}};
                    const auto &table = key == QLatin1String("align") ? h : v;
                    int bits = -1;
                    for (const auto &e : table)
                        if (e.first == t.value)
                            bits = e.second;
                    if (bits < 0)
                        return fail(QStringLiteral("unknown %1 \"%2\"").arg(key, t.value));
                    st.align |= bits;
                } else if (key == QLatin1String("note") || key == QLatin1String("tip")) {
                    if (!needValue())
                        return false;
                    if (key == QLatin1String("note")) {
                        st.hasNote = true;
                        st.note = t.value;
                    } else {
                        st.hasTip = true;
                        st.tip = t.value;
                    }
                } else if (key == QLatin1String("input")) {
                    if (!needValue())
                        return false;
                    if (t.value == QLatin1String("normal"))
                        st.input = cell::InputNormal;
                    else if (t.value == QLatin1String("check"))
                        st.input = cell::InputCheck;
                    else if (t.value == QLatin1String("readonly"))
                        st.input = cell::InputReadOnly;
                    else
                        return fail(QStringLiteral("input must be normal, check or readonly "
                                                   "(a drop-down is made by list=)"));
                } else if (key == QLatin1String("list")) {
                    if (!needValue())
                        return false;
                    st.list = t.value.split(u'|');
                    if (st.list.contains(QString()))
                        return fail(QStringLiteral("empty item in list"));
                } else if (key == QLatin1String("decimals")) {
                    if (!needValue())
                        return false;
                    bool ok = false;
                    st.decimals = t.value.toInt(&ok);
                    if (!ok || st.decimals < 0 || st.decimals > 6)
                        return fail(QStringLiteral("decimals must be 0..6"));
                } else if (key == QLatin1String("clause")) {
                    if (!needValue())
                        return false;
                    if (!isClauseKey(t.value))
                        return fail(QStringLiteral("clause= takes a whole clause key such as "
                                                   "\"GB50203-2011第5.2.1条\""));
                    st.clause = t.value;
                } else {
                    return fail(QStringLiteral("unknown cell option \"%1\"").arg(key));
                }
            }
            if (st.kind == FormStatement::Deviation) {
                if ((st.lower.isEmpty() && st.upper.isEmpty()) || !hasCells)
                    return fail(QStringLiteral("deviation needs lower= or upper= (or both) and cells="));
                if (isNumber(st.lower) && isNumber(st.upper) && st.lower.toDouble() > st.upper.toDouble())
                    return fail(QStringLiteral("lower limit above upper limit"));
                const CellRect &m = st.measured;
                if (m.row1 != m.row2 || m.row1 != st.rect.row1 || m.col1 <= st.rect.col2
                    || m.col2 - m.col1 + 1 > 10 || m.col2 > form->cols)
                    return fail(QStringLiteral("the measured cells must be at most ten cells of the "
                                               "same row, right of the definition cell"));
            }
            if (!st.rect.single()) {
                bool known = false;
                for (const CellRect &r : std::as_const(merges)) {
                    if (r.col1 == st.rect.col1 && r.row1 == st.rect.row1 && r.col2 == st.rect.col2
                        && r.row2 == st.rect.row2) {
                        known = true;
                    } else if (overlaps(r, st.rect)) {
                        return fail(QStringLiteral("range %1 overlaps the merged range %2%3:%4%5")
                                        .arg(tokens.at(1).value, cell::CellAddress::columnName(r.col1))
                                        .arg(r.row1)
                                        .arg(cell::CellAddress::columnName(r.col2))
                                        .arg(r.row2));
                    }
                }
                if (!known)
                    merges << st.rect;
            }
            form->statements << st;
        } else {
            return fail(QStringLiteral("unknown statement \"%1\"").arg(word));
        }
    }
    lineNo = 1;
    if (form->name.isEmpty())
        return fail(QStringLiteral("the form has no \"form\" line"));
    if (form->folder.isEmpty())
        return fail(QStringLiteral("the form has no \"folder\" line"));
    if (form->cols == 0)
        return fail(QStringLiteral("the form has no \"grid\" line"));
    if (form->colWidths.isEmpty() || form->rowHeights.isEmpty())
        return fail(QStringLiteral("the form needs \"cols\" and \"rows\" lines"));
    // The grid must fit the printable width of the page.
    int width = 0;
    for (int w : std::as_const(form->colWidths))
        width += w;
    const int paperWidth = form->landscape ? 2970 : 2100;
    if (width > paperWidth - form->margins[0] - form->margins[2])
        return fail(QStringLiteral("the columns (%1 mm) are wider than the page between its margins")
                        .arg(width / 10.0));

    // Definitions name only the variables the form defines, and their conditions compute.
    for (const FormStatement &st : std::as_const(form->statements)) {
        if (st.kind != FormStatement::Deviation)
            continue;
        lineNo = st.line;
        const int used = std::max(highestVariable(st.lower), highestVariable(st.upper));
        if (used > form->variables.size())
            return fail(QStringLiteral("the limit names V%1 but the form defines %2 variable(s)")
                            .arg(used)
                            .arg(form->variables.size()));
        if (!conditionComputes(deviationCondition(st.lower, st.upper, QStringLiteral("GBScale")),
                               int(form->variables.size())))
            return fail(QStringLiteral("the limit does not compute: %1")
                            .arg(deviationCondition(st.lower, st.upper, QStringLiteral("GBScale"))));
    }
    // A result cell is a drop-down offering the verdicts the evaluation writes.
    for (const FormStatement &st : std::as_const(form->statements)) {
        if (st.kind != FormStatement::Deviation || st.result.col1 == 0)
            continue;
        lineNo = st.line;
        QStringList list;
        for (const FormStatement &c : std::as_const(form->statements))
            if (c.kind == FormStatement::Cell && c.rect.col1 == st.result.col1 && c.rect.row1 == st.result.row1
                && !c.list.isEmpty())
                list = c.list;
        if (!list.contains(QStringLiteral("合格")) || !list.contains(QStringLiteral("不合格")))
            return fail(QStringLiteral("the result cell %1%2 needs a drop-down with 合格 and 不合格")
                            .arg(cell::CellAddress::columnName(st.result.col1))
                            .arg(st.result.row1));
    }
    // The variables live in the note of cell B2, which no statement may take for itself.
    if (!form->variables.isEmpty()) {
        lineNo = variablesLine;
        if (form->cols < 2 || form->rows < 2)
            return fail(QStringLiteral("variables need a grid of at least 2x2 (they are kept in B2)"));
        for (const FormStatement &st : std::as_const(form->statements))
            if ((st.kind == FormStatement::Deviation || (st.kind == FormStatement::Cell && st.hasNote))
                && st.rect.col1 == 2 && st.rect.row1 == 2) {
                lineNo = st.line;
                return fail(QStringLiteral("B2 holds the variables; it takes no note"));
            }
    }
    QString message;
    if (!linkClauses(form, variablesLine, &lineNo, &message))
        return fail(message);
    if (!checkGroups(*form, merges, &lineNo, &message))
        return fail(message);
    return true;
}

} // namespace lumora::mkdata
