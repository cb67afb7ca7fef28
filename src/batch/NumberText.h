#pragma once

#include <QString>

namespace lumora::batch {

// Numbers written the way the renaming, renumbering and series write them: at least `digits`
// digits, zero-padded after the sign (as printf's "%.*d": -5 with 3 digits is "-005").
class NumberText
{
public:
    static QString padded(qint64 value, int digits);
};

} // namespace lumora::batch
