#pragma once

class QWidget;

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

class TFRJYPFiLLCeLL;

// The lot commands of the table editor, for its menus (the editor window connects its actions
// to these): each acts on the given control and says what it did.
namespace LotEditorCommands {
// "分项工程允许偏差评定" (F12): the page evaluation and its message.
void PianchaPingDingExecute(cell::TCell &cell, QWidget *parent);
// "偏差标准设置": the definition dialog on the current selection.
void PianChaSetting(cell::TCell &cell, QWidget *parent);
// "修改检验批允许偏差变量": the variables dialog of the current sheet.
void SetVariables(cell::TCell &cell, QWidget *parent);
// "随机数据" (Ctrl+K): the fill dialog of the editor window, made on first use as a child of
// `window` and given the control each time.
TFRJYPFiLLCeLL *RandomData(cell::TCell &cell, QWidget *window);
} // namespace LotEditorCommands

} // namespace lumora::lots
