#pragma once

#include "store/ProjectSchema.h"

#include <QString>

#include <functional>

namespace lumora::db {
class Connection;
}

namespace lumora::mkdata {

// Makes a new database of `kind` under a temporary name beside `target`, lets `write` fill it
// (inside one transaction) and renames it into place only when everything succeeded; a failed
// run leaves no file behind and the old target untouched. `write` reports its faults in `error`.
bool writeDatabaseFile(const QString &target, store::ProjectSchema::Kind kind,
                       const std::function<bool(db::Connection &)> &write, QString *error);

// Renames the finished `temp` over `target`. False (and `temp` removed) when it cannot.
bool replaceFile(const QString &temp, const QString &target, QString *error);

} // namespace lumora::mkdata
