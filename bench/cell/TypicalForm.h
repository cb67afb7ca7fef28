#pragma once

#include <QByteArray>

namespace lumora::bench {

// A typical A4 form as the benchmarks measure it: about 40 rows × 12 columns of labels and
// values, 60 merges, 200 notes, borders, read-only labels and one 50 KB picture, in the
// document format. `variant` changes its texts and values so that two forms differ.
QByteArray typicalA4Form(int variant = 0);

} // namespace lumora::bench
