#pragma once

#include "store/WorkingCopyState.h"

#include <QString>

namespace lumora {

// A copy of a database file that no one writes (a project file: the program only ever replaces
// it whole), made from its bytes: no page is decrypted and encrypted again, so it costs what
// the disk costs. The copy is written to "<target>.new", put on the disk, checked (its page
// count read through the engine must account for every byte, and its schema must read), and
// only then renamed to `target`: a copy cut off at any moment leaves no half file under the
// target's name, and older copies are never touched.
class DatabaseFileCopy
{
public:
    // Copies `source` to the new file `target`. `expected`, when valid, is the identity the
    // source must still have: a file changed or replaced since then is not copied. The source
    // must not change during the copy either. False, with the reason in `error`, when no copy
    // was made; nothing is then left behind.
    static bool copyBytes(const QString &source, const QString &target,
                          const FileIdentity &expected = {}, QString *error = nullptr);

    // True when `path` opens with the program's key and its page count times its page size
    // is `size` bytes and its schema reads; otherwise false with the reason in `error`.
    static bool looksWhole(const QString &path, qint64 size, QString *error = nullptr);

    // The name a copy is written under until it is complete.
    static QString partName(const QString &target);
};

} // namespace lumora
