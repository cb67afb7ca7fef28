#pragma once

#include <QString>

namespace lumora::mkdata {

// Compiles the sources under `dataDir` (divisions.txt and forms/*.form) into a new template
// library at `target`: the file is written under a temporary name and renamed into place only
// when complete. False with a message ("file:line: …" for a fault in a source) in `error`.
bool writeTemplateLibrary(const QString &dataDir, const QString &target, QString *error);

// The library's description (D_ModelInfo).
inline const QString kLibraryName = QStringLiteral("建筑工程质量验收资料");
inline const QString kLibraryRegion = QStringLiteral("全国");
inline const QString kLibraryYear = QStringLiteral("2013");
inline const QString kLibrarySign = QStringLiteral("GB50300-2013");

} // namespace lumora::mkdata
