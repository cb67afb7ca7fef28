#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace lumora {

// The special-character chooser as the dialogs here reach it: returns the chosen text, empty
// when cancelled. Empty until the program assembly fills it with the table editor's dialog.
std::function<QString(QWidget *)> &specialCharacterPicker();

} // namespace lumora
