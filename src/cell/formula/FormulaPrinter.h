#pragma once

#include "cell/formula/FormulaNode.h"

#include <QString>

namespace lumora::cell {

// Writes a parsed formula back as text (without the leading '='), with only the parentheses the
// operator precedence needs. Parsing the result gives the same tree.
class FormulaPrinter
{
public:
    static QString print(const FormulaNode &node);
};

} // namespace lumora::cell
