#pragma once

#include "cell/model/CellStyle.h"
#include "cell/model/Sheet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

namespace lumora::cell {

// The whole document: sheets, and the tables the sheets share (font names, colours, styles,
// images). Images are stored once, as the bytes of their file, and used by index.
//
// A book is a value: copying it is cheap (every part is implicitly shared) and the undo stack
// keeps whole books as snapshots.
class Book
{
public:
    Book();  // one empty sheet, the default font, style and no images

    QList<Sheet> &sheets() { return mSheets; }
    const QList<Sheet> &sheets() const { return mSheets; }
    int sheetCount() const { return int(mSheets.size()); }
    const Sheet *sheet(int index) const;
    Sheet *editSheet(int index);
    int currentSheet() const { return mCurrent; }
    void setCurrentSheet(int index);

    const QStringList &fonts() const { return mFonts; }
    // Index of the font name (compared without case), added when missing and `add` is set;
    // -1 when missing or the table is full.
    int findFont(const QString &name, bool add);
    void setFonts(const QStringList &fonts) { mFonts = fonts; }

    const QList<int> &palette() const { return mPalette; }
    int findColor(int color, bool add);
    void setPalette(const QList<int> &palette) { mPalette = palette; }

    const QList<CellStyle> &styles() const { return mStyles; }
    const CellStyle &style(int index) const;
    // Index of an equal style, added when missing (-1 when the table is full).
    int internStyle(const CellStyle &style);
    void setStyles(const QList<CellStyle> &styles);

    const QList<QByteArray> &images() const { return mImages; }
    QList<QByteArray> &editImages() { return mImages; }

    bool operator==(const Book &o) const;

private:
    QList<Sheet> mSheets;
    int mCurrent = 0;
    QStringList mFonts;
    QList<int> mPalette;
    QList<CellStyle> mStyles;
    QList<QByteArray> mImages;
    // Lookup from style to index; rebuilt when the table is replaced.
    QHash<CellStyle, int> mStyleIndex;
};

} // namespace lumora::cell
