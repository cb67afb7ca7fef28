// Runs the formula scripts of formulas/*.txt, one test case per file. A script is a list of
// lines; '#' starts a comment. Addresses are "B3" on the first sheet or "label!B3".
//
//   sheets N                  make sure the book has N sheets
//   size S COLS ROWS          size of sheet S (label row and column included)
//   label S TEXT              label of sheet S
//   var NAME VALUE            DefineDoubleVar
//   set ADDR VALUE            a number, or "a text" in double quotes
//   formula ADDR TEXT         SetFormula (computes that cell at once)
//   calc                      CalculateAll
//   expect ADDR VALUE         a number (within 1e-9), "a text", or an error code like #DIV/0!
//   eval TEXT => RESULT       CalcNumFormula on the first sheet; RESULT is a number, "text",
//                             or error:syntax|reference|divzero|circular|value|name|num
//   undo / redo               one step of the document's history
//   insertrows S START COUNT  InsertRow (also deleterows, insertcols, deletecols)
//   expectformula ADDR TEXT   the cell's formula text as stored (without '=')
#include "cell/TCell.h"
#include "cell/formula/FormulaValue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

using namespace lumora::cell;

namespace {

QString scriptDir()
{
    // LUMORA_TEST_DATA_DIR is a string literal supplied by the build; the scripts live in its
    // formulas folder.
    return QStringLiteral(LUMORA_TEST_DATA_DIR) + QStringLiteral("/formulas");
}

// Lists only regular .txt files, sorted by name. This runs when the suite is instantiated, so each
// file becomes one test and an empty folder yields no tests.
std::vector<std::string> scripts()
{
    std::vector<std::string> names;
    const QStringList files = QDir(scriptDir()).entryList({QStringLiteral("*.txt")}, QDir::Files,
                                                          QDir::Name);
    for (const QString &f : files)
        names.push_back(f.toStdString());
    return names;
}

// Parses "B3" or "label!B3" into sheet, column and row, and returns false for a malformed address
// or a label that no sheet has. Letters count in bijective base 26: "AB" gives 1*26 + 2 = 28. Only
// capital letters match, and the row is taken as written.
bool address(TCell &cell, const QString &text, int &sheet, int &col, int &row)
{
    static const QRegularExpression re(QStringLiteral("^(?:(.+)!)?([A-Z]+)([0-9]+)$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    sheet = 0;
    if (!m.captured(1).isEmpty()) {
        sheet = -1;
        // The loop has no break, so when labels repeat the last sheet with this label wins.
        for (int s = 0; s < cell.GetTotalSheets(); ++s)
            if (cell.GetSheetLabel(s) == m.captured(1))
                sheet = s;
        if (sheet < 0)
            return false;
    }
    col = 0;
    for (QChar c : m.captured(2))
        col = col * 26 + (c.unicode() - u'A' + 1);
    row = m.captured(3).toInt();
    return true;
}

int errorKind(const QString &name)
{
    static const QHash<QString, int> kinds{
        {QStringLiteral("syntax"), KindErrorSyntax}, {QStringLiteral("reference"), KindErrorReference},
        {QStringLiteral("divzero"), KindErrorDivZero}, {QStringLiteral("circular"), KindErrorCircular},
        {QStringLiteral("value"), KindErrorValue}, {QStringLiteral("name"), KindErrorName},
        {QStringLiteral("num"), KindErrorNum}};
    // A misspelled error name maps to 1000 instead of one of the listed kinds.
    return kinds.value(name, 1000);
}

bool isQuoted(const QString &s)
{
    // At least two characters are required, so a lone '"', which both starts and ends with a
    // quote, is not read as an empty quoted text.
    return s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"');
}

class FormulaScript : public ::testing::TestWithParam<std::string>
{
};

TEST_P(FormulaScript, Runs)
{
    QFile file(scriptDir() + u'/' + QString::fromStdString(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Text mode turns CRLF into LF, and trimmed() below removes any other trailing whitespace. The
    // trace shows n + 1, the 1-based line of the file.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    TCell cell;
    int expectations = 0;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = QStringLiteral("%1:%2: %3")
                                  .arg(QString::fromStdString(GetParam())).arg(n + 1).arg(line);
        SCOPED_TRACE(where.toStdString());
        // The command is the text before the first space. rest keeps its inner spacing, so labels,
        // formulas and quoted texts with spaces survive; words splits it for the numeric
        // arguments.
        const qsizetype space = line.indexOf(u' ');
        const QString cmd = line.left(space < 0 ? line.size() : space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
        int sheet = 0, col = 0, row = 0;

        if (cmd == u"sheets") {
            const int want = words.value(0).toInt();
            // This only grows the book; a smaller count leaves the extra sheets in place.
            if (want > cell.GetTotalSheets())
                cell.InsertSheet(cell.GetTotalSheets(), want - cell.GetTotalSheets());
        } else if (cmd == u"size") {
            // The script gives S COLS ROWS, while these calls take the count first and the sheet
            // second.
            cell.SetCols(words.value(1).toInt(), words.value(0).toInt());
            cell.SetRows(words.value(2).toInt(), words.value(0).toInt());
        } else if (cmd == u"label") {
            // The label is everything after the sheet number, so it may contain spaces.
            cell.SetSheetLabel(words.value(0).toInt(), rest.mid(words.value(0).size()).trimmed());
        } else if (cmd == u"var") {
            // The C locale fixes '.' as the decimal separator, whatever the machine's locale.
            cell.DefineDoubleVar(words.value(0), QLocale::c().toDouble(words.value(1)));
        } else if (cmd == u"calc") {
            cell.CalculateAll();
        } else if (cmd == u"insertrows" || cmd == u"deleterows" || cmd == u"insertcols"
                   || cmd == u"deletecols") {
            const int s = words.value(0).toInt(), start = words.value(1).toInt(),
                      count = words.value(2).toInt();
            if (cmd == u"insertrows")
                cell.InsertRow(start, count, s);
            else if (cmd == u"deleterows")
                cell.DeleteRow(start, count, s);
            else if (cmd == u"insertcols")
                cell.InsertCol(start, count, s);
            else
                cell.DeleteCol(start, count, s);
        } else if (cmd == u"expectformula") {
            ++expectations;
            // ASSERT stops the script at a bad address rather than checking a default cell.
            ASSERT_TRUE(address(cell, words.value(0), sheet, col, row)) << "bad address";
            EXPECT_EQ(cell.GetFormula(col, row, sheet).toStdString(),
                      rest.mid(words.value(0).size()).trimmed().toStdString());
        } else if (cmd == u"undo") {
            cell.Undo();
        } else if (cmd == u"redo") {
            cell.Redo();
        } else if (cmd == u"set" || cmd == u"formula" || cmd == u"expect") {
            const QString addr = words.value(0);
            const QString value = rest.mid(addr.size()).trimmed();
            ASSERT_TRUE(address(cell, addr, sheet, col, row)) << "bad address";
            // A quoted value is stored as text without its quotes. Anything else must parse fully
            // as a C-locale number, or the script stops.
            if (cmd == u"set" && isQuoted(value)) {
                cell.SetCellString(col, row, sheet, value.mid(1, value.size() - 2));
            } else if (cmd == u"set") {
                bool ok = false;
                const double v = QLocale::c().toDouble(value, &ok);
                ASSERT_TRUE(ok) << "bad number";
                cell.SetCellDouble(col, row, sheet, v);
            } else if (cmd == u"formula") {
                cell.SetFormula(col, row, sheet, value);
            } else {
                ++expectations;
                const QString got = cell.GetCellString(col, row, sheet);
                // Quoted texts and error codes such as #DIV/0! are compared with the displayed
                // string. Numbers are compared as doubles within 1e-9, and the displayed string is
                // added to the failure message.
                if (isQuoted(value) || value.startsWith(u'#')) {
                    const QString want = isQuoted(value) ? value.mid(1, value.size() - 2) : value;
                    EXPECT_EQ(got.toStdString(), want.toStdString());
                } else {
                    EXPECT_NEAR(cell.GetCellDouble(col, row, sheet),
                                QLocale::c().toDouble(value), 1e-9)
                        << "cell shows " << got.toStdString();
                }
            }
        } else if (cmd == u"eval") {
            ++expectations;
            // The last "=>" splits the formula from the result, so the formula part may itself
            // contain "=>".
            const qsizetype arrow = rest.lastIndexOf(QStringLiteral("=>"));
            ASSERT_GE(arrow, 0) << "eval needs '=>'";
            const QString formula = rest.left(arrow).trimmed();
            const QString want = rest.mid(arrow + 2).trimmed();
            // kind starts at 12345, so the checks below see whether CalcNumFormula wrote a kind at
            // all.
            int kind = 12345;
            // The formula is evaluated with column 1, row 1 of sheet 0 as its context.
            const double got = cell.CalcNumFormula(formula, 1, 1, 0, kind);
            if (want.startsWith(QStringLiteral("error:"))) {
                EXPECT_EQ(kind, errorKind(want.mid(6)));
                EXPECT_NE(got, 1.0) << "an error must never read as a pass";
            } else if (isQuoted(want)) {
                // For a text result only the kind is checked; the text itself is not compared.
                EXPECT_EQ(kind, int(KindText));
            } else {
                EXPECT_EQ(kind, int(KindNumber));
                EXPECT_NEAR(got, QLocale::c().toDouble(want), 1e-9);
            }
        } else {
            // A mistyped command fails the test instead of being skipped silently.
            FAIL() << "unknown command";
        }
    }
    // Every expect, expectformula and eval line adds to the count.
    EXPECT_GT(expectations, 0) << "a script without expectations tests nothing";
}

INSTANTIATE_TEST_SUITE_P(Scripts, FormulaScript, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // The test name is the file name without its extension, with each
                             // non-alphanumeric byte turned into '_' so that gtest accepts it. For
                             // example, "sum-basic.txt" runs as
                             // Scripts/FormulaScript.Runs/sum_basic. A name without a dot is kept
                             // whole.
                             std::string name = info.param.substr(0, info.param.rfind('.'));
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
