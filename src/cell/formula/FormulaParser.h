#pragma once

#include "cell/formula/FormulaNode.h"

#include <QString>

namespace lumora::cell {

// Parses formula text into a tree. Grammar, loosest first:
//   or:      and { "or" and }            and: not { "and" not }       not: "not" not | compare
//   compare: concat { (= == <> != < <= > >=) concat }                 concat: add { "&" add }
//   add:     mul { (+ -) mul }           mul: unary { (* /) unary }   unary: (- +) unary | power
//   power:   primary [ "^" unary ]
//   primary: number | "text" | ref [":" ref] | sheet!ref[":" ref] | name | name "(" args ")"
//            | "(" or ")"
// A leading "=" is allowed. Nesting and the size of the tree are bounded, so hostile text
// gives a syntax error, never a deep recursion.
class FormulaParser
{
public:
    // The tree, or null with `error` set to a short reason.
    static FormulaNodePtr parse(const QString &text, QString *error = nullptr);
};

} // namespace lumora::cell
