#pragma once

#include <QString>
#include <QStringList>

namespace lumora::lots {

// The fields of the "允许偏差设置" dialog and the note they make. Rates and largest deviations are
// percentages (80, 150); they load rounded (0.29 → 29), not truncated, so that "应用" writes back
// what was read.
struct DefinitionFields {
    struct Standard {
        QString combine;          // "", "and", "or"
        QString op1 = QStringLiteral(">="), limit1;
        QString op2 = QStringLiteral("<="), limit2;
        int rate = 80;
        int maxDeviation = 150;
    };
    Standard national, enterprise{QString(), QStringLiteral(">="), QString(), QStringLiteral("<="), QString(), 80, 0};
    QStringList cells; // cell names ("M16"), at most ten

    // The fields of a note (defaults when it is no definition).
    static DefinitionFields load(const QString &note);
    // The note "应用" writes over `oldNote`: false with "没有国标偏差值." when a first limit is empty
    // (`enterpriseMissing` tells which box).
    bool apply(const QString &oldNote, QString *note, QString *error, bool *enterpriseMissing = nullptr) const;
    // "(VC>=-5*GBScale) and (VC<=5*GBScale)" of a standard.
    static QString condition(const Standard &s, const QString &scale);
    static const QStringList &operators(); // "<>", ">=", "<=", ">", "<", "="
};

} // namespace lumora::lots
