#pragma once

#include <QString>

namespace lumora {

// One row of an exchange file (.PML), in depth-first order. `name` is the name as the
// information tree shows it (without the parent's name), `fullName` the row's full name when it
// is not the parent's full name followed by `name` (empty otherwise), `parent` the index of the
// parent node in the same list (-1 at the top level).
struct PmlNode {
    QString name;
    QString value;
    QString fullName;
    int parent = -1;
};

} // namespace lumora
