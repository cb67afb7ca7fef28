#include "editor/CellDefinitions.h"

#include "lots/LotMarks.h"

#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/model/CellData.h"
#include "cell/model/Sheet.h"
#include "info/TInfoServer.h"

#include <QFileInfo>
#include <QList>
#include <QPair>

namespace lumora {

namespace {

constexpr int kReadOnlyInput = 5;
constexpr int kDropDown = 3;
constexpr int kCheck = 4;

// Opens the document's undo group on the first change only, so that a routine that changes
// nothing leaves no empty step behind.
class LazyUndoGroup
{
public:
    LazyUndoGroup(TCell &cell, const QString &text) : mCell(cell), mText(text) {}
    ~LazyUndoGroup()
    {
        if (mOpen)
            mCell.EndUndoGroup();
    }
    void touch()
    {
        if (!mOpen) {
            mCell.BeginUndoGroup(mText);
            mOpen = true;
        }
    }

private:
    TCell &mCell;
    QString mText;
    bool mOpen = false;
};

bool isTopLeft(const TCell &cell, int col, int row, int sheet)
{
    int c1, r1, c2, r2;
    cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
    return c1 == col && r1 == row;
}

QString firstLine(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) != u'\n' && text.at(i) != u'\r')
        ++i;
    return text.left(i);
}

// Writes `text` into every cell of every sheet whose whole normalised note passes `wanted`.
int writeKeyed(TCell &cell, const QString &text, const QString &undoText,
               const std::function<bool(const QString &)> &wanted)
{
    LazyUndoGroup group(cell, undoText);
    int written = 0;
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet) {
        const int cols = cell.GetCols(sheet), rows = cell.GetRows(sheet);
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                const QString note = cell.GetCellNote(col, row, sheet);
                if (note.isEmpty() || !wanted(CellDefinitions::NormalizeNoteKey(note)))
                    continue;
                ++written;
                if (cell.GetCellString(col, row, sheet) == text && cell.GetFormula(col, row, sheet).isEmpty())
                    continue;
                group.touch();
                cell.SetCellString(col, row, sheet, text);
            }
        }
    }
    return written;
}

} // namespace

const QList<QPair<QString, QString>> &CellDefinitions::legacyNoteCodes()
{
    static const QList<QPair<QString, QString>> codes;
    return codes;
}

QString CellDefinitions::NormalizeNoteKey(const QString &note)
{
    const QString trimmed = note.trimmed();
    for (const auto &code : legacyNoteCodes())
        if (trimmed.compare(code.first, Qt::CaseInsensitive) == 0)
            return code.second;
    return trimmed;
}

QString CellDefinitions::cellKey(const TCell &cell, int col, int row, int sheet)
{
    const QString note = cell.GetCellNote(col, row, sheet);
    if (note.isEmpty())
        return QString();
    return firstLine(NormalizeNoteKey(note)).trimmed();
}

QStringList CellDefinitions::noteLines(const TCell &cell, int col, int row, int sheet)
{
    const QString note = NormalizeNoteKey(cell.GetCellNote(col, row, sheet));
    if (note.isEmpty())
        return {};
    QString unified = note;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

const QStringList &CellDefinitions::programKeys()
{
    static const QStringList keys{
        QStringLiteral("日期"),       QStringLiteral("星期"),        QStringLiteral("顺序码"),
        QStringLiteral("分类编码"),   QStringLiteral("检验批部位"),  QStringLiteral("Multigroup"),
        QStringLiteral("AssesCell"),  QStringLiteral("VariableCell"), QStringLiteral("变量打印"),
    };
    return keys;
}

bool CellDefinitions::isProgramKey(const QString &key)
{
    const QString k = key.trimmed();
    if (k.contains(QStringLiteral("部位")))
        return true;
    for (const QString &p : programKeys())
        if (k.compare(p, Qt::CaseInsensitive) == 0)
            return true;
    // The image index of the mark pictures is a number, never an item name.
    bool number = false;
    k.toLongLong(&number);
    return number;
}

bool CellDefinitions::isLearnableNote(const QString &normalizedNote)
{
    const QString note = normalizedNote.trimmed();
    if (note.isEmpty() || note.contains(u'\n') || note.contains(u'\r'))
        return false;
    if (note.indexOf(QStringLiteral("分包")) >= 0)
        return false;
    return !isProgramKey(note);
}

QString CellDefinitions::weekdayText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    static const char16_t names[] = u"一二三四五六日";
    return QString(QChar(names[date.dayOfWeek() - 1]));
}

QString CellDefinitions::dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy年M月d日")) : QString();
}

bool CellDefinitions::isBlankDate(const QString &text)
{
    QString t = text;
    t.remove(u' ');
    t.remove(u'\u3000');
    return t.isEmpty() || t == QStringLiteral("年月日");
}

int CellDefinitions::BianHao(TCell &cell, const QString &number)
{
    return writeKeyed(cell, number, QStringLiteral("编号"), [](const QString &key) {
        return key.compare(QStringLiteral("顺序码"), Qt::CaseInsensitive) == 0
            || key.compare(QStringLiteral("分类编码"), Qt::CaseInsensitive) == 0;
    });
}

int CellDefinitions::BuWei(TCell &cell, const QString &position)
{
    return writeKeyed(cell, position, QStringLiteral("部位"), [](const QString &key) {
        return key.contains(QStringLiteral("部位"), Qt::CaseInsensitive)
            || key.compare(QStringLiteral("检验批部位"), Qt::CaseInsensitive) == 0;
    });
}

bool CellDefinitions::EngineeringInfoValue(TInfoServer &info, int pjid, const QString &key, QString *value)
{
    QString found;
    if ((info.DefaultSubcontractorValue(key, pjid, &found) && !found.isEmpty())
        || (info.ProjectItemValue(key, pjid, &found) && !found.isEmpty())) {
        *value = found;
        return true;
    }
    return false;
}

int CellDefinitions::UpdataEngineeringInfo(TCell &cell, TInfoServer &info, int pjid,
                                           const QDate &operationDate, bool refresh)
{
    const InfoLookup lookup = [&info, pjid](const QString &key, QString *value) {
        return EngineeringInfoValue(info, pjid, key, value);
    };
    return UpdataEngineeringInfo(cell, lookup, operationDate, refresh);
}

int CellDefinitions::UpdataEngineeringInfo(TCell &cell, const InfoLookup &lookup, const QDate &operationDate,
                                           bool refresh)
{
    LazyUndoGroup group(cell, QStringLiteral("填写基本信息"));
    int changed = 0;
    const auto write = [&](int col, int row, int sheet, const QString &value) {
        if (cell.GetCellString(col, row, sheet) == value && cell.GetFormula(col, row, sheet).isEmpty())
            return;
        group.touch();
        cell.SetCellString(col, row, sheet, value);
        ++changed;
    };
    const QString weekday = weekdayText(operationDate);
    const QString date = dateText(operationDate);
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet) {
        if (cell.GetSheetLabel(sheet) == QStringLiteral("填表说明"))
            continue;
        const int cols = cell.GetCols(sheet), rows = cell.GetRows(sheet);
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                if (cell.GetCellNote(col, row, sheet).isEmpty())
                    continue;
                if (cell.GetCellInput(col, row, sheet) == kReadOnlyInput || !isTopLeft(cell, col, row, sheet))
                    continue;
                const QString key = cellKey(cell, col, row, sheet);
                if (key.isEmpty())
                    continue;
                const QString current = cell.GetCellString(col, row, sheet);
                if (key == QStringLiteral("日期")) {
                    // A date the clerk chose is never replaced; an empty one takes the
                    // operation date.
                    if (!date.isEmpty() && isBlankDate(current))
                        write(col, row, sheet, date);
                    continue;
                }
                if (!refresh && !current.trimmed().isEmpty())
                    continue;
                if (key == QStringLiteral("星期")) {
                    if (!weekday.isEmpty())
                        write(col, row, sheet, weekday);
                    continue;
                }
                // The program's own keys are never information items (a learned "顺序码"
                // would otherwise number every later table).
                if (isProgramKey(key))
                    continue;
                QString value;
                if (lookup(key, &value))
                    write(col, row, sheet, value);
            }
        }
    }
    return changed;
}

int CellDefinitions::EnsureMarkImages(TCell &cell, const QString &picsDir)
{
    return lots::LotMarks::EnsureMarkImages(cell, picsDir);
}

bool CellDefinitions::SetCellMark(TCell &cell, int col, int row, int sheet, int kind,
                                  const QString &picsDir)
{
    return lots::LotMarks::SetCellMark(cell, col, row, sheet, kind, picsDir);
}

int CellDefinitions::clearAlternativeGroups(TCell &cell, int sheet, int col, int row)
{
    int c1, r1, c2, r2;
    if (col < 1 || row < 1 || col >= cell.GetCols(sheet) || row >= cell.GetRows(sheet))
        return 0;
    cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
    LazyUndoGroup group(cell, QStringLiteral("清除选项"));
    int cleared = 0;
    const auto clearArea = [&](int x) -> int {
        // Returns the next column to look at past this area, or -1 to stop.
        int a1, b1, a2, b2;
        cell.GetMergeRange(x, row, sheet, a1, b1, a2, b2);
        if (cellKey(cell, a1, b1, sheet).compare(QStringLiteral("Multigroup"), Qt::CaseInsensitive) != 0)
            return -1;
        const int type = cell.GetCellType(a1, b1, sheet);
        if (type == kCheck && cell.GetCheckCellValue(a1, b1, sheet)) {
            group.touch();
            cell.SetCheckCellValue(a1, b1, sheet, false);
        } else if (type == kDropDown && !cell.GetCellString(a1, b1, sheet).isEmpty()) {
            group.touch();
            cell.SetCellString(a1, b1, sheet, QString());
        }
        ++cleared;
        return x;
    };
    for (int x = c1 - 1; x >= 1;) {
        int a1, b1, a2, b2;
        cell.GetMergeRange(x, row, sheet, a1, b1, a2, b2);
        if (clearArea(x) < 0)
            break;
        x = a1 - 1;
    }
    const int cols = cell.GetCols(sheet);
    for (int x = c2 + 1; x <= cols - 1;) {
        int a1, b1, a2, b2;
        cell.GetMergeRange(x, row, sheet, a1, b1, a2, b2);
        if (clearArea(x) < 0)
            break;
        x = a2 + 1;
    }
    return cleared;
}

int CellDefinitions::setNextInputPositions(TCell &cell)
{
    struct Pos { int col, row; };
    struct Link { int sheet; Pos from, to; };
    QList<Link> links;
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet) {
        const int cols = cell.GetCols(sheet), rows = cell.GetRows(sheet);
        // The editable top-left cells in row order; each one's next position is found walking
        // this list backwards: the next in its own row, else the first of a later row that lies
        // in column 2 or beyond.
        QList<Pos> editable;
        for (int row = 1; row < rows; ++row)
            for (int col = 1; col < cols; ++col)
                if (cell.GetCellInput(col, row, sheet) != kReadOnlyInput && isTopLeft(cell, col, row, sheet))
                    editable.append({col, row});
        Pos laterRow{0, 0};      // first editable cell (column >= 2) of the rows below
        Pos rowFirstFrom2{0, 0}; // the same within the row being walked
        Pos nextInRow{0, 0};
        int currentRow = -1;
        for (qsizetype i = editable.size() - 1; i >= 0; --i) {
            const Pos p = editable.at(i);
            if (p.row != currentRow) {
                if (rowFirstFrom2.row)
                    laterRow = rowFirstFrom2;
                rowFirstFrom2 = {0, 0};
                nextInRow = {0, 0};
                currentRow = p.row;
            }
            const Pos next = nextInRow.row ? nextInRow : laterRow;
            if (next.row)
                links.append({sheet, p, next});
            nextInRow = p;
            if (p.col >= 2)
                rowFirstFrom2 = p;
        }
    }
    // All positions as one change of the book: one undo step, and no copy of the sheet per
    // cell as single-cell edits would take.
    cell.document().edit(QStringLiteral("设置单元格下一个输入位置"), [&links](cell::Book &book) {
        bool changed = false;
        for (const Link &l : std::as_const(links)) {
            cell::CellData *data = book.editSheet(l.sheet)->editCell(l.from.col, l.from.row);
            if (!data || (data->extra().nextCol == l.to.col && data->extra().nextRow == l.to.row))
                continue;
            data->editExtra().nextCol = l.to.col;
            data->editExtra().nextRow = l.to.row;
            data->compactExtra();
            changed = true;
        }
        return changed;
    });
    return int(links.size());
}

} // namespace lumora
