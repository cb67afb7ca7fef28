#pragma once

#include <QString>
#include <QStringList>

namespace lumora::lots {

// The cells a calculation left out because their text is not a value, for the clerk's message:
// "未计入的单元格: M16 '10点9', N16 'abc'", at most ten named, then the total.
class SkippedCells
{
public:
    static constexpr int kNamed = 10;

    void add(const QString &cellLabel, const QString &text);
    bool isEmpty() const { return mCount == 0; }
    int count() const { return mCount; }
    const QStringList &named() const { return mNamed; }
    // "未计入的单元格: …"; empty when nothing was skipped.
    QString message() const;

private:
    QStringList mNamed;
    int mCount = 0;
};

} // namespace lumora::lots
