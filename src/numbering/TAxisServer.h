#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

// PLACEHOLDER for the axis service of the table editor's work (its owner replaces this file):
// the circled numbers and letters of the special-characters font and the conversion of axis
// numbers written between brackets into them.
class TAxisServer {
public:
    static TAxisServer &instance();          // made before the main window
    bool load(const QString &specialCharFile, QString *error); // 特殊字符.Txt
    QString intoToTSTex(const QString &text) const;   // "1-2[3]轴" -> "1-2③轴", [2/A], [A], [51]
    QString IntStrToBoxText(const QString &digits) const;
    QString IntToLetter(int n) const;        // circled letter n (1 = Ⓐ)
    QString inttoCriInt(int n) const;        // circled number n (1..100)
    QString toPlainText(const QString &text) const;   // glyphs back to "[3]", "[2/A]" ...
    QStringList category(const QString &name) const;  // one category of the file
};

} // namespace lumora
