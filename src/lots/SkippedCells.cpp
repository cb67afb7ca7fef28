/*
 * Counts every skipped cell but keeps the label and shortened text of only the first kNamed;
 * message joins these and appends the total when more were skipped.
 */
#include "lots/SkippedCells.h"

namespace lumora::lots {

void SkippedCells::add(const QString &cellLabel, const QString &text)
{
    ++mCount;
    if (mNamed.size() < kNamed) {
        QString shown = text.simplified();
        if (shown.size() > 20)
            shown = shown.left(20) + QStringLiteral("…");
        mNamed << QStringLiteral("%1 '%2'").arg(cellLabel, shown);
    }
}

QString SkippedCells::message() const
{
    if (mCount == 0)
        return {};
    QString m = QStringLiteral("未计入的单元格: ") + mNamed.join(QStringLiteral(", "));
    if (mCount > mNamed.size())
        m += QStringLiteral(" 等共 %1 个").arg(mCount);
    return m;
}

} // namespace lumora::lots
