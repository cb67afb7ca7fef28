#pragma once

#include <QByteArray>
#include <QString>

namespace lumora {

// Loads one uncompressed stored table in the spreadsheet engine, as a project check wants it
// (a TDocumentValidator): true when it loads, otherwise false with the engine's reason in
// `error`. The command-line check and the check of a working copy found after a crash both use
// it, so both judge a table the same way.
bool loadsAsTable(int id, int NodeType, const QByteArray &document, QString *error);

} // namespace lumora
