#pragma once

#include <QMap>
#include <QString>

namespace lumora::media::cad {

// What an open read, left out and mended, by kind: entity and table kinds by their DXF names
// ("LINE", "LAYER" ...), mended values by reason. `summary` is the line the editor shows.
struct DxfReadReport
{
    QMap<QString, int> read;
    QMap<QString, int> skipped;
    QMap<QString, int> repaired;

    void countRead(const QString &kind, int n = 1) { read[kind] += n; }
    void countSkipped(const QString &kind, int n = 1) { skipped[kind] += n; }
    void countRepaired(const QString &reason, int n = 1) { repaired[reason] += n; }
    bool lostSomething() const { return !skipped.isEmpty(); }

    // "读入 LINE 3, TEXT 1; 跳过 MLINE 1; 修正 无效数值 2" (the parts that are not empty).
    QString summary() const;
};

} // namespace lumora::media::cad
