#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumora::fuzzseeds {

// The seed clips of the clipboard fuzzer (fuzz/cell/clipFuzzer.cpp), made by the program's own
// copy code: a single plain cell, a form block with looks, merges, formulas, notes and a
// read-only cell, and a wide row of numbers. Names with their bytes.
QList<QPair<QString, QByteArray>> clipSeeds();

// Writes them into `folder`; false with `error` set when a file could not be written.
bool writeClipSeeds(const QString &folder, QString *error);

} // namespace lumora::fuzzseeds
