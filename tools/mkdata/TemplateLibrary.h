#pragma once

#include <QString>

namespace lumora::mkdata {

struct SampleValues;

// What a template library says of itself (D_ModelInfo).
struct LibraryInfo {
    QString name, region, year, sign;
};

// The default library, compiled from data/ (divisions.txt, forms/).
inline const QString kLibraryName = QStringLiteral("建筑工程质量验收资料");
inline const QString kLibraryRegion = QStringLiteral("全国");
inline const QString kLibraryYear = QStringLiteral("2013");
inline const QString kLibrarySign = QStringLiteral("GB50300-2013");
inline const LibraryInfo kDefaultLibrary{kLibraryName, kLibraryRegion, kLibraryYear, kLibrarySign};
// The construction-log library, compiled from data/logbook/.
inline const LibraryInfo kLogbookLibrary{QStringLiteral("施工日志"), QStringLiteral("全国"),
                                         QStringLiteral("2013"), QStringLiteral("SGRZ-2013")};

// The name of the filled example of a template.
QString exampleName(const QString &templateName);

// Compiles the sources under `sourceDir` (divisions.txt and forms/*.form) into a new template
// library at `target`: the template tree with the forms, the links of inspection-lot forms to
// their summary templates, the volume marks, the volume positions, the numbering tables, the
// system table and the region footers; with `sample`, a filled example of every inspection-lot
// and numbered form. The file is written under a temporary name and renamed into place only when
// complete. False with a message ("file:line: …" for a fault in a source) in `error`.
bool writeTemplateLibrary(const QString &sourceDir, const LibraryInfo &info, const SampleValues *sample,
                          const QString &target, QString *error);
// The default library without examples.
bool writeTemplateLibrary(const QString &sourceDir, const QString &target, QString *error);

// Compiles one form source into a table file (.CLL) at `target`, replaced only when complete.
bool writeFormDocument(const QString &formFile, const QString &target, QString *error);

} // namespace lumora::mkdata
