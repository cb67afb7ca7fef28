#pragma once

#include <QString>

namespace lumora {

namespace db {
class Connection;
}

// The description of a template library that its administrator may edit: name, region and
// year of the first D_ModelInfo row. The row's ModelSign ties the projects' nodes to the
// library and is never changed here.
class TemplateLibraryInfo
{
public:
    QString ModelName;
    QString RegionName;
    QString ModelYear;

    // Reads the first row. False when there is none (`error` says so) or it cannot be read.
    bool read(db::Connection &library, QString *error = nullptr);
    // Writes the three texts into the first row. False with the reason in `error` when there is
    // no row or the library cannot be written; the library is unchanged then.
    bool write(db::Connection &library, QString *error = nullptr) const;

    // The text for a library without a description row.
    static QString noRowMessage();
};

} // namespace lumora
