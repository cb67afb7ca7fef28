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

// True when `sample` exists and is not the file this generator last made: its working copy is
// beside it (it is open) or its contents differ from the digest kept in `stamp`. Without a
// stamp the sample counts as made here.
bool sampleChangedSinceMade(const QString &sample, const QString &stamp);
// Renews `stamp`: with the digest of `sample` as it is now when this generator just `made` it;
// otherwise with what it said before, so that a kept sample stays kept.
bool writeSampleStamp(const QString &sample, const QString &stamp, bool made, QString *error);

} // namespace lumora::mkdata
