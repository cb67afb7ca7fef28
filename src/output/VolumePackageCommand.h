#pragma once

#include <QString>

class QTextStream;

namespace lumora {

// `lumora --export-volumes FILE.PST OUTDIR [--party …]`: writes the hand-over package of `party`
// from the project read where it lies (never changed), with `contentsForm` as the volumes' table
// of contents and the project file itself as the package's copy. Says each document that did
// not go in on `err`. 0 when the package is complete; 1 when it is missing documents or was not
// written.
int exportVolumesCommand(const QString &projectFile, const QString &folder, const QString &party,
                         const QString &contentsForm, QTextStream &out, QTextStream &err);

} // namespace lumora
