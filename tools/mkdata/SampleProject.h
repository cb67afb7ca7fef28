#pragma once

#include <QString>

namespace lumora::mkdata {

struct SampleValues;

// The values a clerk of the sample project fills in: its information items
// (`dataDir`/project/sample.txt), the usual phrase of each common term, a date and a position.
bool readSampleValues(const QString &dataDir, SampleValues *values, QString *error);

// Makes the sample project at `target` as a clerk would with the program: a copy of the project
// template `projectTemplate`, its information items filled from `dataDir`/project/sample.txt,
// and the tables listed there added through the node store from the template library `library`
// (from the template or from its filled example), then filled with the project's information,
// a date, a number and their position. Written under a new name and renamed into place when
// complete; false with "file:line: …" or the store's message in `error`.
bool writeSampleProject(const QString &dataDir, const QString &projectTemplate, const QString &library,
                        const QString &programDir, const QString &target, QString *error);

} // namespace lumora::mkdata
