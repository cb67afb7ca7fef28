/*
 * A single function-local static std::function, empty until something assigns it.
 */
#include "numbering/ui/SpecialCharacterHook.h"

namespace lumora {

std::function<QString(QWidget *)> &specialCharacterPicker()
{
    static std::function<QString(QWidget *)> picker;
    return picker;
}

} // namespace lumora
