// PLACEHOLDER body of the cell definitions (see CellDefinitions.h): plain keys only.
#include "editor/CellDefinitions.h"

#include "cell/TCell.h"
#include "info/TInfoServer.h"

#include <functional>

namespace lumora {

namespace {

int eachNote(TCell &cell, const std::function<bool(int, int, int, const QString &)> &visit)
{
    int n = 0;
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        for (int r = 1; r < cell.GetRows(s); ++r) {
            for (int c = 1; c < cell.GetCols(s); ++c) {
                const QString key = CellDefinitions::NormalizeNoteKey(cell.GetCellNote(c, r, s));
                if (!key.isEmpty() && visit(c, r, s, key))
                    ++n;
            }
        }
    }
    return n;
}

} // namespace

QString CellDefinitions::NormalizeNoteKey(const QString &note)
{
    return note.trimmed();
}

int CellDefinitions::BianHao(TCell &cell, const QString &number)
{
    return eachNote(cell, [&](int c, int r, int s, const QString &key) {
        if (key.compare(QStringLiteral("顺序码"), Qt::CaseInsensitive) != 0
            && key.compare(QStringLiteral("分类编码"), Qt::CaseInsensitive) != 0)
            return false;
        cell.SetCellString(c, r, s, number);
        return true;
    });
}

int CellDefinitions::BuWei(TCell &cell, const QString &position)
{
    return eachNote(cell, [&](int c, int r, int s, const QString &key) {
        if (!key.contains(QStringLiteral("部位")))
            return false;
        cell.SetCellString(c, r, s, position);
        return true;
    });
}

int CellDefinitions::UpdataEngineeringInfo(TCell &cell, TInfoServer &info, int pjid,
                                           const QDate &operationDate, bool refresh)
{
    static const QString weekdays = QStringLiteral("一二三四五六日");
    return eachNote(cell, [&](int c, int r, int s, const QString &key) {
        if (!refresh && !cell.GetCellString(c, r, s).trimmed().isEmpty())
            return false;
        QString value;
        if (key == QStringLiteral("日期"))
            value = operationDate.toString(QStringLiteral("yyyy年MM月dd日"));
        else if (key == QStringLiteral("星期"))
            value = QStringLiteral("星期") + weekdays.at(operationDate.dayOfWeek() - 1);
        else if (!info.ProjectItemValue(key, pjid, &value))
            return false;
        if (cell.GetCellString(c, r, s) == value)
            return false;
        cell.SetCellString(c, r, s, value);
        return true;
    });
}

} // namespace lumora
