/*
 * Builds the clipboard fuzzer's seed clips with the program's own cell code and writes them out as
 * files. clipSeeds fills three scratch documents, copies a range from each, and pairs the
 * resulting mime bytes with a file name: a single text cell, a formatted block of four columns by
 * three rows, and a row of 39 numbers. writeClipSeeds creates the folder and then writes each pair
 * under its name. It stops at the first failure and sets error.
 */
#include "ClipSeeds.h"

#include "cell/TCell.h"

#include <QDir>
#include <QFile>

namespace lumora::fuzzseeds {

using cell::TCell;

QList<QPair<QString, QByteArray>> clipSeeds()
{
    QList<QPair<QString, QByteArray>> seeds;
    TCell one;
    one.SetCellString(1, 1, 0, QStringLiteral("合格"));
    seeds.append({QStringLiteral("one.clip"), one.CopyRange(1, 1, 1, 1, 0).toMimeData()});

    TCell form;
    form.SetCellString(1, 1, 0, QStringLiteral("检验批名称"));
    form.SetCellFont(1, 1, 0, form.FindFontIndex(QStringLiteral("黑体"), 1));
    form.SetCellFontStyle(1, 1, 0, 2);
    form.SetCellTextColor(1, 1, 0, form.FindColorIndex(255, 1));
    form.DrawGridLine(1, 1, 4, 3, 4, 2, 0x00FF00);
    form.DrawGridLine(2, 2, 2, 2, 6, 3, -1);
    // The merge lies inside the copied block of columns 1 to 4 and rows 1 to 3, so the form seed
    // carries a merge along with fonts, lines, a formula, notes and an input setting.
    form.MergeCells(1, 2, 2, 3, 0);
    form.SetCellDouble(3, 1, 0, 12.5);
    form.SetCellDigital(3, 1, 0, 2);
    form.SetCellNumType(3, 1, 0, 8);
    form.SetFormula(4, 1, 0, QStringLiteral("C1*2+$C$1"));
    form.SetCellNote(3, 2, 0, QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"));
    form.SetCellTip(3, 2, 0, QStringLiteral("提示"));
    form.SetCellInput(4, 3, 0, 5);
    form.SetCellHyperlink(4, 2, 0, QStringLiteral("https://example.invalid/"));
    form.SetCellString(3, 3, 0, QStringLiteral("&Sup2&End"));
    form.SetCellEnableSubSup(3, 3, 0, true);
    seeds.append({QStringLiteral("form.clip"), form.CopyRange(1, 1, 4, 3, 0).toMimeData()});

    TCell wide;
    wide.SetCols(40, 0);
    // The loop runs c from 1 to 39, so column 40 stays empty and the copied range ends at the last
    // filled cell; for example, column 39 holds 39 × 1.5 = 58.5.
    for (int c = 1; c < 40; ++c)
        wide.SetCellDouble(c, 1, 0, c * 1.5);
    seeds.append({QStringLiteral("wide.clip"), wide.CopyRange(1, 1, 39, 1, 0).toMimeData()});
    return seeds;
}

bool writeClipSeeds(const QString &folder, QString *error)
{
    // mkpath also returns true when the folder already exists, so writing seeds into an existing
    // folder overwrites files of the same name.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    for (const auto &[name, data] : clipSeeds()) {
        QFile f(folder + u'/' + name);
        // A short write counts as a failure. Files written before it stay on disk.
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            *error = QStringLiteral("cannot write %1").arg(f.fileName());
            return false;
        }
    }
    return true;
}

} // namespace lumora::fuzzseeds
