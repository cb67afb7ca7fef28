/*
 * Judges a stored table by reading it into a throwaway engine table, reporting the engine's error
 * on failure.
 */
#include "app/assembly/TableDocumentLoader.h"

#include "cell/TCell.h"

namespace lumora {

bool loadsAsTable(int, int, const QByteArray &document, QString *error)
{
    cell::TCell table;
    // Only a positive read result counts as loaded; zero or below takes the engine's last error.
    if (table.ReadFromBuffer(document) > 0)
        return true;
    *error = table.LastError();
    return false;
}

} // namespace lumora
