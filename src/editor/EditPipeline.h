#pragma once

#include "editor/CellDefinitions.h"

#include <QString>

#include <functional>

namespace lumora {

class TAxisServer;

// The hooks the edit pipeline calls after a cell's text is decided (conversion and approval
// done) and before the formulas depending on the cell are recalculated, inside the edit's undo
// step.
struct EditPipelineHooks {
    // Single-value evaluation of the edited cell (may set a mark or colour).
    std::function<void(TCell &cell, int sheet, int col, int row)> evaluateValue;
    // Calculations that depend on the edited cell (concrete strength, room dimensions).
    std::function<void(TCell &cell, int sheet, int col, int row)> afterEdit;
};
// The program's one set of hooks, empty until the program assembly fills them.
EditPipelineHooks &editPipelineHooks();

// What happens to a typed text on its way into a cell, in this order:
// 1. decidedText: axis numbers written between the settings' brackets become their circled
//    glyphs (only when the opening bracket is set and occurs in the text);
// 2. apply, as one undo step: the text (or formula, "=…") goes into the cell, the single-value
//    evaluation runs when it is switched on (setting ZDPingDing), then the calculations that
//    depend on the cell, then every formula of the book is recalculated, so cells reading the
//    edited one show its new value;
// 3. learn: a value typed into an automatic-fill cell (background RGB(166, 202, 240) or
//    RGB(205, 221, 238)) whose note names a project information item becomes that item's value
//    for the current project item, through the information service (never a program key such
//    as 日期, never a participant key with 分包, never a multi-line note).
class EditPipeline
{
public:
    static QString decidedText(const QString &typed, const TAxisServer &axis);
    // True when the cell changed. `evaluate` runs hooks.evaluateValue.
    static bool apply(TCell &cell, int sheet, int col, int row, const QString &text,
                      const EditPipelineHooks &hooks, bool evaluate);
    // True when the cell's background is one of the two automatic-fill colours.
    static bool isAutoFillCell(const TCell &cell, int sheet, int col, int row);
    enum class Learned { Nothing, Learned, Failed };
    // Learns the typed text as described above; Failed with `error` set when the information
    // service refused (the text stays in the cell).
    static Learned learn(const TCell &cell, int sheet, int col, int row, const QString &typed,
                         TInfoServer &info, int pjid, QString *error);

    // Background colours (0x00BBGGRR) of automatic-fill cells.
    static constexpr int kAutoFillBlue = 0xF0CAA6;   // RGB(166, 202, 240)
    static constexpr int kAutoFillLight = 0xEEDDCD;  // RGB(205, 221, 238)
};

} // namespace lumora
