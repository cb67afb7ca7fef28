/*
 * Returns one static std::function by reference; callers assign it and call it.
 */
#include "numbering/ui/SymbolPickerHook.h"

namespace lumora {

std::function<QString(QWidget *)> &specialCharacterPicker()
{
    static std::function<QString(QWidget *)> picker;
    return picker;
}

} // namespace lumora
