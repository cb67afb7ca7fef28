/*
 * CellData keeps a value as text, number and kind together, and each setter writes all three so
 * that a stale text or number never outlives a change of kind. The optional extra part is created
 * on demand by editExtra and dropped by compactExtra once it holds nothing.
 */
#include "cell/model/CellData.h"

namespace lumora::cell {

bool CellData::isBlank() const
{
    // A cell whose extra part exists but holds nothing still counts as blank.
    return mKind == ValueKind::Empty && mStyle == 0 && mInput == 0 && mFlags == 0
        && (!mExtra || mExtra->isEmpty());
}

void CellData::setText(const QString &text)
{
    mText = text;
    mNumber = 0.0;
    // Empty text makes the cell Empty, not Text.
    mKind = text.isEmpty() ? ValueKind::Empty : ValueKind::Text;
}

void CellData::setNumber(double value)
{
    mText.clear();
    mNumber = value;
    mKind = ValueKind::Number;
}

void CellData::setError(const QString &code)
{
    mText = code;
    mNumber = 0.0;
    mKind = ValueKind::Error;
}

void CellData::clearValue()
{
    mText.clear();
    mNumber = 0.0;
    mKind = ValueKind::Empty;
}

const CellExtra &CellData::extra() const
{
    // A single static empty extra serves every cell that has none, so readers need no null check
    // and nothing is allocated.
    static const CellExtra empty;
    return mExtra ? *mExtra : empty;
}

CellExtra &CellData::editExtra()
{
    if (!mExtra)
        mExtra = new CellExtra;
    return *mExtra;
}

void CellData::compactExtra()
{
    if (mExtra && mExtra->isEmpty())
        mExtra.reset();
}

// Two NaN numbers compare equal here, which plain == would reject. A cell without an extra part
// equals one with an empty extra part, because both compare through extra().
bool CellData::operator==(const CellData &o) const
{
    if (mKind != o.mKind || mStyle != o.mStyle || mInput != o.mInput || mFlags != o.mFlags
        || mText != o.mText)
        return false;
    // Compare bit patterns so that equal documents compare equal even with NaN values.
    if (mKind == ValueKind::Number && !(mNumber == o.mNumber)
        && !(mNumber != mNumber && o.mNumber != o.mNumber))
        return false;
    return extra() == o.extra();
}

} // namespace lumora::cell
