#pragma once

#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace lumora::cell {

// What a cell's value is.
enum class ValueKind : quint8 { Empty = 0, Text = 1, Number = 2, Error = 3 };

// Input kinds of a cell (the control's numbers).
enum InputKind { InputNormal = 0, InputDropDown = 3, InputCheck = 4, InputReadOnly = 5 };
constexpr int kMaxInputKind = 5;

// A picture shown inside a cell: an index into the book's images (-1 none), how it is fitted
// (style) and its alignments.
struct CellPicture
{
    int image = -1;
    int style = 0;
    int halign = 0;
    int valign = 0;
    bool operator==(const CellPicture &) const = default;
};

// The rarely used parts of a cell, kept out of line so that a sheet of plain values stays small.
struct CellExtra : QSharedData
{
    QString formula;          // without the leading '='
    QString note;             // hidden multi-line definition text
    QString tip;              // visible comment
    QStringList dropList;     // items of a drop-down cell
    int dropOption = 0;
    int nextCol = 0;          // next input position, 0 = none
    int nextRow = 0;
    CellPicture picture;
    QString hyperlink;

    bool isEmpty() const
    {
        return formula.isEmpty() && note.isEmpty() && tip.isEmpty() && dropList.isEmpty()
            && dropOption == 0 && nextCol == 0 && nextRow == 0 && picture == CellPicture()
            && hyperlink.isEmpty();
    }
    bool operator==(const CellExtra &o) const
    {
        return formula == o.formula && note == o.note && tip == o.tip && dropList == o.dropList
            && dropOption == o.dropOption && nextCol == o.nextCol && nextRow == o.nextRow
            && picture == o.picture && hyperlink == o.hyperlink;
    }
};

// One cell: its value, style index, input kind and flags, plus the optional extra part.
// Copies share the extra part until one of them changes it.
class CellData
{
public:
    enum Flags : quint16 { PrintHide = 1, SubSup = 2, Checked = 4 };

    ValueKind kind() const { return mKind; }
    const QString &text() const { return mText; }
    double number() const { return mNumber; }
    bool isBlank() const;  // nothing at all set

    void setText(const QString &text);
    void setNumber(double value);
    void setError(const QString &code);
    void clearValue();

    int style() const { return mStyle; }
    void setStyle(int index) { mStyle = index; }
    int input() const { return mInput; }
    void setInput(int kind) { mInput = quint8(kind); }
    quint16 flags() const { return mFlags; }
    void setFlags(quint16 flags) { mFlags = flags; }
    bool flag(Flags f) const { return mFlags & f; }
    void setFlag(Flags f, bool on) { mFlags = on ? (mFlags | f) : (mFlags & ~f); }

    // The extra part; a shared empty one when the cell has none.
    const CellExtra &extra() const;
    // The extra part for writing, created on demand.
    CellExtra &editExtra();
    bool hasExtra() const { return bool(mExtra); }
    // Drops the extra part when nothing is left in it.
    void compactExtra();

    bool operator==(const CellData &o) const;

private:
    QString mText;
    double mNumber = 0.0;
    int mStyle = 0;
    ValueKind mKind = ValueKind::Empty;
    quint8 mInput = 0;
    quint16 mFlags = 0;
    QSharedDataPointer<CellExtra> mExtra;
};

} // namespace lumora::cell
