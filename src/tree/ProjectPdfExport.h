#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

// Prints every table of a project (or of the subtree of one node), in tree order, into one PDF
// without a window, through the same renderer as the screen and the printer. A template library
// (a file ending in .mdb) is printed the same way, template by template. The file is never
// changed: it is read where it lies, read-only (see PrivateProjectCopy). The tables are loaded
// one at a time as they are printed.
//
// `nodeId` selects the subtree (the node itself first when it is a table); kAllNodes prints the
// whole project. A table whose stored document is missing, cannot be read, is damaged or does
// not load is left out of the PDF and named in `warnings` ("ID<tab>name<tab>reason"); the PDF
// holds every other table. A caller must treat a non-empty `warnings` as an incomplete export.
// False with the reason in `error` when the project cannot be read, the node does not exist,
// there is no table to print, or the PDF cannot be written.
//
// With `workers` threads (see OrderedWorkPool) the tables are inflated and decoded on them
// while this thread reads the next ones and prints; the PDF and the warnings are the same as
// without.
constexpr int kAllNodes = -2147483647 - 1;
bool exportProjectToPdf(const QString &projectFile, const QString &pdfFile, int nodeId,
                        QStringList *warnings, QString *error, int workers = 0);

} // namespace lumora
