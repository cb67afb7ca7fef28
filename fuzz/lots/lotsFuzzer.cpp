// Arbitrary notes and cell texts through the lot definitions: the input is split at NUL bytes
// into a definition note, a variable note, a group header text and cell texts. The sheet is
// small; every operation must end without a crash or a hang.
#include "cell/TCell.h"
#include "lots/ConcreteStrength.h"
#include "lots/LotEvaluation.h"
#include "lots/LotFill.h"
#include "lots/RoomDimensions.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 20000)
        return 0;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const auto part = [&](int i) { return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString(); };
    cell::TCell c;
    c.SetCols(16, 0);
    c.SetRows(10, 0);
    c.SetCellNote(2, 3, 0, part(0));
    c.SetCellNote(2, 2, 0, part(1));
    c.SetCellNote(2, 1, 0, QStringLiteral("Multigroup"));
    c.SetCellString(2, 1, 0, part(2));
    c.SetCellNote(4, 5, 0, part(3).left(40));
    c.SetCellNote(5, 5, 0, QStringLiteral("混凝土强度评定强度值"));
    c.SetCellNote(6, 5, 0, QStringLiteral("混凝土强度评定强度等级"));
    c.SetCellNote(7, 5, 0, QStringLiteral("混凝土强度评定结果"));
    c.SetCellNote(8, 6, 0, QStringLiteral("空间尺寸H"));
    c.SetCellNote(9, 6, 0, QStringLiteral("空间尺寸L1_1"));
    c.SetCellNote(10, 6, 0, QStringLiteral("净进深、开间最大偏差"));
    for (int i = 4; i < parts.size() && i < 24; ++i)
        c.SetCellString(3 + (i - 4) % 12, 3 + (i - 4) / 12 * 3, 0, part(i));
    lots::LotEvaluation::PianchaPingDingExecute(c, true);
    lots::LotEvaluation::evaluateValue(c, 0, 3, 3, false);
    lots::FillOptions o;
    o.decimals = size % 10;
    o.seed = [] { return quint64(1); };
    lots::LotFill::fill(c, o);
    o.currentRow = true;
    c.MoveToCell(3, 3);
    lots::LotFill::fill(c, o);
    lots::ConcreteStrength::calculate(c, 0);
    lots::RoomDimensions::calculate(c, 0);
    return 0;
}
