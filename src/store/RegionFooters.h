#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

class TAppIni;

namespace db {
class Connection;
}

// The region footers of a template library (table D_RGCharacteristic: a region type and the
// left, middle and right footer texts of that region) and the footer settings they feed. The
// region dialog lists the regions, shows the chosen one's footer and puts it into the settings
// at the chosen position; new tables from templates flagged for the region then carry it.
//
// A library may be installed read-only: reading never writes, and the table is made only by
// ensureTable(), whose failure is reported to the caller.
class RegionFooters
{
public:
    enum Position { Left, Middle, Right };

    // `library` is the working template library's connection (not owned).
    explicit RegionFooters(db::Connection &library);

    // True when the library has the table.
    bool hasTable();
    // Makes the table when the library lacks it. True when it is there afterwards; false with
    // the reason in `error` when it could not be made (a read-only library, a closed connection).
    bool ensureTable(QString *error = nullptr);
    // True when the table exists and holds at least one row.
    bool hasRows();
    // The region types of every row, in table order; empty when the table is missing. A failed
    // read gives what was read and the reason in `error`.
    QStringList regions(QString *error = nullptr);
    // The footer text of a region: the last non-empty of its FootL, FootM and FootR. Empty when
    // the region has no row.
    QString footerOf(const QString &region, QString *error = nullptr);

    // The position the settings' footer stands at: middle when FootM is set, else left when
    // FootL is set, else right.
    static Position positionOf(const TAppIni &ini);
    // Empties the three footer settings and puts `text` followed by four spaces at `position`.
    static void apply(TAppIni &ini, Position position, const QString &text);

private:
    db::Connection &mLibrary;
};

} // namespace lumora
