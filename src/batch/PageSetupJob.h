#pragma once

#include "batch/BatchJob.h"

namespace lumora::batch {

// Sets the margins and the orientation of every sheet of the visited tables ("批量设置页面").
// Margins are given by named side in whole millimetres (0 to 999) and stored in tenths of a
// millimetre; orientation 0 is portrait, 1 landscape.
class PageSetupJob : public BatchJob
{
public:
    struct Margins {
        int left = 25;
        int right = 2;
        int top = 20;
        int bottom = 2;
    };

    PageSetupJob(Margins margins, int orientation);

    Verdict visit(const BatchTable &table, cell::TCell &cell) override;

    // A margin field: a whole number from 0 to 999. False with the message naming the field
    // (its caption, as "左") otherwise.
    static bool parseMargin(const QString &text, const QString &field, int *mm, QString *error);

private:
    Margins mMargins;
    int mOrientation = 0;
};

} // namespace lumora::batch
