#pragma once

#include "batch/BatchJob.h"

#include <QList>

namespace lumora::batch {

// Writes a numbered series into given cells of the visited tables ("指定替换"): the n-th table
// of the run (from 0) gets, in each row's cell, prefix + (增幅 × n + 变量) written with at least
// as many digits as 格式 has characters + suffix; with 变量 or 增幅 blank, prefix and suffix only.
//
// Every row is checked before the first table: a 页号 that is no number or a 位置 that is no
// cell address refuses the whole run ("页号错误:x", "位置错误:x"); a 变量 or 增幅 that is no
// whole number skips that row for every table, listed. A 页号 beyond a table's sheets, or a
// 位置 beyond its sheet, skips that row for that table, listed. A cell holding a formula is
// never written.
class SeriesJob : public BatchJob
{
public:
    struct Row {
        QString page;   // 页号, sheet from 0
        QString cell;   // 位置, as "B3"
        QString prefix; // 前缀
        QString start;  // 变量
        QString step;   // 增幅
        QString format; // 格式: its length is the least number of digits
        QString suffix; // 后缀
    };

    explicit SeriesJob(QList<Row> rows);

    // The check before any table: false with the message when the run must not start.
    bool check(QString *error);
    Verdict visit(const BatchTable &table, cell::TCell &cell) override;

    // The text row `row` writes into the n-th table (n from 0).
    static QString textFor(const Row &row, int n);

private:
    struct Planned {
        Row row;
        int sheet = 0;
        int col = 0;
        int line = 0;
    };
    QList<Row> mRows;
    QList<Planned> mPlanned;
    bool mChecked = false;
};

} // namespace lumora::batch
