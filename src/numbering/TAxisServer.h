#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace lumora {

// The axis service: the program-wide tables of circled and boxed glyphs, read from the eight
// axis categories of the special-character file (Fonts/特殊字符.Txt), and the conversions
// between typed tokens and glyphs.
//
// The file: UTF-8 (else GB18030), read line by line; a line containing ";;" starts a category
// named by the line without ";;"; the lines up to the next category, concatenated, are its
// characters, one per entry. An axis category is recognised by ";; " followed by the four
// header characters of its table (U+E039 … for circled numbers, U+E0CB … circled letters,
// U+E0FB … k/letter, U+E523 U+E510 … k/m, U+E223 … k-letter, U+E22B … k-m, U+E040 … boxed
// numbers, U+E52B … boxed letters). The file is bounded: at most 4 MB are read, a category
// keeps at most 4,096 characters and at most 400 categories are kept; a table takes at most
// the entries its token sequence defines.
//
// Tokens are AxisBegin + text + AxisEnd with the settings' brackets (default "[" and "]"):
// circled numbers [1] … [100], letters [A] … [Z] (either case), [k/A], [k/m], [k-A], [k-m].
// With an empty AxisBegin or AxisEnd nothing is converted. Without tables (file missing or not
// read) every conversion returns its text unchanged.
class TAxisServer
{
public:
    static TAxisServer &instance();          // made before the main window
    bool load(const QString &specialCharFile, QString *error); // 特殊字符.Txt
    QString intoToTSTex(const QString &text) const;   // "1-2[3]轴" -> "1-2③轴", [2/A], [A], [51]
    QString IntStrToBoxText(const QString &digits) const;
    QString IntToLetter(int n) const;        // circled letter n (1 = Ⓐ)
    QString inttoCriInt(int n) const;        // circled number n (1..100)
    QString toPlainText(const QString &text) const;   // glyphs back to "[3]", "[2/A]" ...
    QStringList category(const QString &name) const;  // one category of the file

    // The tables, in the order of their conversions.
    enum Table {
        CriTex100,     // circled numbers 1 … 100
        AxisLetter24,  // circled letters A … Z
        Axis1Letter24, // k/letter
        Axis1100,      // k/m
        Axis1AndA,     // k-letter
        Axis1And1,     // k-m
        BoxTex100,     // boxed 0 …
        BoxTextA,      // boxed A … Z
        TableCount
    };
    // The entries of one table, entry 0 first.
    QStringList table(Table which) const { return mTables[which]; }
    // The inner text of entry `index` of a table ("3", "2/A", "1-0", "A"); empty past its end.
    static QString tokenText(Table which, int index);

    // The categories of the file in their order, as (name, characters).
    QList<QPair<QString, QStringList>> categories() const { return mCategories; }
    QString fileName() const { return mFileName; }
    bool isLoaded() const { return mLoaded; }
    // Forgets the file: every table empty.
    void clear();
    // Reads the file's bytes (bounded as above); what load() does after reading the file.
    void loadData(const QByteArray &bytes);

    // The brackets used by the conversions; set from the settings by the program.
    void setAxisBrackets(const QString &begin, const QString &end);
    QString axisBegin() const { return mBegin; }
    QString axisEnd() const { return mEnd; }

    // Only the glyphs of our private-use block back to their tokens (boxed glyphs as their
    // digit or letter): for exports and the plain-text clipboard, where Unicode's own circled
    // characters stay as they are.
    QString privateToPlainText(const QString &text) const;

    // Limits of the reader.
    static constexpr qsizetype kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kMaxCategoryChars = 4096;
    static constexpr int kMaxCategories = 400;

private:
    void rebuildMaps();

    QString mFileName;
    bool mLoaded = false;
    QList<QPair<QString, QStringList>> mCategories;
    QStringList mTables[TableCount];
    QString mBegin = QStringLiteral("[");
    QString mEnd = QStringLiteral("]");
    // Inner token text (letters in upper case) -> glyph, first table first.
    QHash<QString, QString> mToGlyph;
    // Glyph -> plain form (token for axis tables, the bare text for boxed ones).
    QHash<QChar, QPair<QString, bool>> mToPlain; // (inner text, boxed)
};

} // namespace lumora
