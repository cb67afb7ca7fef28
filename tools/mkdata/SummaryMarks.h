#pragma once

// The marks the statistics fill a summary form by (SummaryMarks.cpp).

#include <QString>

namespace lumora::mkdata {

struct FormSource;

// Whether a summary form (types 32, 33, 34) carries the cell notes the statistics need: "表头",
// "部位" on its first data row, "结尾" left of "部位" on its last, and right of "部位" in that
// row "结果" (a 分项 list, type 34) or "数量" (a 分部 or 子分部 summary). Other forms pass.
// False with "file:line: message" in `error`.
bool checkSummaryMarks(const FormSource &form, QString *error);

} // namespace lumora::mkdata
