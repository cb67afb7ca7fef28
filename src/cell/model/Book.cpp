/*
 * Book keeps the shared tables of the document. Index lookups return null or fall back instead of
 * failing. Adding to a table stops at the limits from Limits.h and reports -1. mStyleIndex mirrors
 * mStyles for interning and is rebuilt whenever the style list is replaced.
 */
#include "cell/model/Book.h"

#include "cell/model/Limits.h"

namespace lumora::cell {

// A new book has one sheet, one font at index 0, and the default style at index 0 registered in
// the lookup.
Book::Book()
{
    mSheets.append(Sheet());
    mSheets.first().setLabel(QStringLiteral("Sheet1"));
    mFonts.append(QStringLiteral("宋体"));
    mStyles.append(CellStyle());
    mStyleIndex.insert(CellStyle(), 0);
}

const Sheet *Book::sheet(int index) const
{
    return index >= 0 && index < mSheets.size() ? &mSheets.at(index) : nullptr;
}

Sheet *Book::editSheet(int index)
{
    return index >= 0 && index < mSheets.size() ? &mSheets[index] : nullptr;
}

void Book::setCurrentSheet(int index)
{
    if (index >= 0 && index < mSheets.size())
        mCurrent = index;
}

int Book::findFont(const QString &name, bool add)
{
    for (int i = 0; i < mFonts.size(); ++i)
        if (mFonts.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // The search ignores case and is linear; an empty name is never added.
    if (!add || name.isEmpty() || mFonts.size() >= limits::kMaxFonts)
        return -1;
    mFonts.append(name);
    return int(mFonts.size()) - 1;
}

int Book::findColor(int color, bool add)
{
    const int i = int(mPalette.indexOf(color));
    // This returns the existing index, or -1 when the colour is missing and either add is false or
    // the palette is full.
    if (i >= 0 || !add || mPalette.size() >= limits::kMaxColors)
        return i;
    mPalette.append(color);
    return int(mPalette.size()) - 1;
}

const CellStyle &Book::style(int index) const
{
    // An index outside the table falls back to style 0, which the constructor and setStyles keep
    // present.
    return index >= 0 && index < mStyles.size() ? mStyles.at(index) : mStyles.first();
}

int Book::internStyle(const CellStyle &style)
{
    const auto it = mStyleIndex.constFind(style);
    if (it != mStyleIndex.constEnd())
        return it.value();
    if (mStyles.size() >= limits::kMaxStyles)
        return -1;
    mStyles.append(style);
    const int index = int(mStyles.size()) - 1;
    mStyleIndex.insert(style, index);
    return index;
}

void Book::setStyles(const QList<CellStyle> &styles)
{
    mStyles = styles;
    // An empty list still ends up holding the default style, so style 0 always exists.
    if (mStyles.isEmpty())
        mStyles.append(CellStyle());
    mStyleIndex.clear();
    // Inserting from the back makes the lowest index win for duplicate styles, so interning maps
    // to the first copy.
    for (int i = int(mStyles.size()) - 1; i >= 0; --i)
        mStyleIndex.insert(mStyles.at(i), i);
}

bool Book::operator==(const Book &o) const
{
    // mStyleIndex is left out because it is derived from mStyles.
    return mCurrent == o.mCurrent && mFonts == o.mFonts && mPalette == o.mPalette
        && mStyles == o.mStyles && mImages == o.mImages && mSheets == o.mSheets;
}

} // namespace lumora::cell
