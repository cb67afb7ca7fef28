// TCell: find and replace in the document.
#include "cell/TCell.h"

#include "cell/CommandSupport.h"
#include "cell/formula/Recalculator.h"
#include "cell/model/Limits.h"
#include "cell/model/NumberFormat.h"

namespace lumora::cell {

namespace {

// The text a search looks at in a cell: its formula (with '=') when searching formulas and it
// has one, else the value as shown.
QString searchedText(const Book &book, const CellData &cell, bool inFormulas)
{
    // Searching formulas in a cell that has one matches the formula text with a leading '='.
    if (inFormulas && cell.hasExtra() && !cell.extra().formula.isEmpty())
        return u'=' + cell.extra().formula;
    // Text shown without a number format is matched raw. Everything else is matched as
    // NumberFormat displays it, so a search sees what is shown.
    if (cell.kind() == ValueKind::Text && book.style(cell.style()).numType == 0)
        return cell.text();
    return NumberFormat::display(cell, book.style(cell.style()));
}

bool matches(const QString &text, const FindOptions &o)
{
    // An empty text never matches.
    if (text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Whole-cell search needs equality, otherwise the search text only has to appear somewhere.
    return o.wholeCell ? text.compare(o.text, cs) == 0 : text.contains(o.text, cs);
}

// The cells a search visits on one sheet, in its order: only cells that are stored (the rest
// is empty), and of a merged area only its top-left cell.
void searchSheet(const Book &book, int sheetIndex, const FindOptions &o, QList<FoundCell> &out)
{
    const Sheet &sheet = *book.sheet(sheetIndex);
    const auto &rows = sheet.storedRows();
    auto visit = [&](int c, int r) {
        const CellData &cell = rows.at(r).at(c);
        // Empty cells are skipped, unless formulas are searched and the cell has extra data.
        if (cell.kind() == ValueKind::Empty && !(o.inFormulas && cell.hasExtra()))
            return;
        if (!matches(searchedText(book, cell, o.inFormulas), o))
            return;
        // Cells of a merge other than its top-left one are skipped.
        const int m = sheet.merges().isEmpty() ? -1 : sheet.mergeAt(c, r);
        if (m >= 0 && (sheet.merges().at(m).col1 != c || sheet.merges().at(m).row1 != r))
            return;
        out.append(FoundCell{sheetIndex, c, r});
    };
    // Row order visits columns within each row. Row and column 0 are never searched.
    if (!o.byColumns) {
        for (int r = 1; r < rows.size(); ++r)
            for (int c = 1; c < rows.at(r).size(); ++c)
                visit(c, r);
        return;
    }
    // Column order needs the widest stored row, and rows too short for a column are skipped.
    int width = 0;
    for (const Sheet::Row &row : rows)
        width = std::max(width, int(row.size()));
    for (int c = 1; c < width; ++c)
        for (int r = 1; r < rows.size(); ++r)
            if (c < rows.at(r).size())
                visit(c, r);
}

// Replaces the matches in a text; the whole text when the search is for whole cells.
QString replaced(const QString &text, const FindOptions &o, const QString &replacement)
{
    // A whole-cell match swaps the entire text.
    if (o.wholeCell)
        return replacement;
    QString out = text;
    // Every occurrence is replaced, not only the first.
    return out.replace(o.text, replacement, o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

} // namespace

QList<FoundCell> TCell::FindAll(const FindOptions &options) const
{
    QList<FoundCell> found;
    // An empty or over-long search finds nothing.
    if (options.text.isEmpty() || options.text.size() > limits::kMaxTextChars)
        return found;
    if (!options.allSheets) {
        if (sheetAt(GetCurSheet()))
            searchSheet(book(), GetCurSheet(), options, found);
        return found;
    }
    for (int s = 0; s < GetTotalSheets(); ++s)
        searchSheet(book(), s, options, found);
    return found;
}

// The cell is matched again at replace time, so a cell that no longer matches is skipped.
// Protected sheets, invalid positions and read-only cells return false.
bool TCell::replaceCell(Book &b, const FoundCell &at, const FindOptions &options,
                        const QString &replacement) const
{
    Sheet *sh = b.editSheet(at.sheet);
    if (!sh || sh->isProtected() || !sh->isValid(at.col, at.row))
        return false;
    const CellData &before = sh->cell(at.col, at.row);
    if (CommandSupport::isReadOnly(before))
        return false;
    const bool formula = before.hasExtra() && !before.extra().formula.isEmpty();
    const QString text = searchedText(b, before, options.inFormulas);
    if (!matches(text, options))
        return false;
    CellData cell = before;
    if (options.inFormulas && formula) {
        // The '=' added by searchedText is removed and the rest trimmed. An empty result deletes
        // the formula, and an over-long one refuses the replacement.
        QString next = replaced(text, options, replacement);
        if (next.startsWith(u'='))
            next.remove(0, 1);
        next = next.trimmed();
        if (next.size() > limits::kMaxFormulaLength)
            return false;
        if (next.isEmpty())
            cell.editExtra().formula.clear();
        else
            cell.editExtra().formula = next;
    } else {
        // A value computed by a formula is not typed over: the formula would bring it back.
        if (formula)
            return false;
        // Text cells are edited in their raw text, others in their shown text. A number cell stays
        // a number when the result parses: 12 shown as 12, with 1 replaced by 3, becomes 32.
        const QString next = replaced(cell.kind() == ValueKind::Text ? cell.text() : text,
                                      options, replacement);
        if (next.size() > limits::kMaxTextChars)
            return false;
        double v = 0;
        if (cell.kind() == ValueKind::Number && FormulaEvaluator::parseNumber(next, v))
            cell.setNumber(v);
        else
            cell.setText(next);
    }
    cell.compactExtra();
    // Unchanged cells are not written and not counted.
    if (cell == before)
        return false;
    *sh->editCell(at.col, at.row) = cell;
    // Only the edited formula cell is recalculated.
    if (options.inFormulas && formula && !cell.extra().formula.isEmpty())
        Recalculator::calculateCell(b, mVariables, at.sheet, at.col, at.row);
    return true;
}

// Searches first, then replaces every hit in a single edit. Returns how many cells changed.
int TCell::ReplaceAll(const FindOptions &options, const QString &replacement)
{
    if (replacement.size() > limits::kMaxTextChars)
        return 0;
    const QList<FoundCell> found = FindAll(options);
    if (found.isEmpty())
        return 0;
    int count = 0;
    mDoc.edit(QStringLiteral("ReplaceAll"), [&](Book &b) {
        for (const FoundCell &at : found)
            count += replaceCell(b, at, options, replacement) ? 1 : 0;
        return count > 0;
    });
    return count;
}

// Replaces in one cell as its own edit, with the change limited to that cell.
bool TCell::ReplaceIn(const FoundCell &at, const FindOptions &options,
                      const QString &replacement)
{
    if (options.text.isEmpty() || replacement.size() > limits::kMaxTextChars)
        return false;
    bool done = false;
    mDoc.edit(QStringLiteral("Replace"), [&](Book &b) {
        done = replaceCell(b, at, options, replacement);
        return done;
    }, DocumentChange::cells(at.sheet, CellRange{at.col, at.row, at.col, at.row}));
    return done;
}

} // namespace lumora::cell
