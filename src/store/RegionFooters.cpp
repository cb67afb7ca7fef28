/*
 * Reads and creates the region footer table of a template library over a borrowed connection, and
 * moves a chosen footer into the footer settings. The readers call hasTable() first and return
 * empty results when the table is missing, so only ensureTable() ever writes. positionOf() and
 * apply() touch only the settings object, and apply() clears all three slots, so positionOf()
 * afterwards reports the slot it wrote.
 */
#include "store/RegionFooters.h"

#include "base/TAppIni.h"
#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"

namespace lumora {

using store::ProjectSchema;
namespace tbl = store::tbl;

namespace {

// Column names of the region table; the table name itself comes from tbl.
const QString kAreType = QStringLiteral("AreType");
const QString kFootL = QStringLiteral("FootL");
const QString kFootM = QStringLiteral("FootM");
const QString kFootR = QStringLiteral("FootR");

} // namespace

RegionFooters::RegionFooters(db::Connection &library) : mLibrary(library) {}

bool RegionFooters::hasTable()
{
    // Checking isOpen() first means a closed connection reads as "no table" rather than as an
    // error.
    return mLibrary.isOpen() && mLibrary.tableExists(tbl::D_RGCharacteristic);
}

bool RegionFooters::ensureTable(QString *error)
{
    if (!mLibrary.isOpen()) {
        if (error)
            *error = QStringLiteral("没有连接模板库");
        return false;
    }
    if (hasTable())
        return true;
    // The create statement comes from the template-library schema's own declaration, so the new
    // table matches what the schema gate expects of that kind.
    for (const ProjectSchema::Table &table : ProjectSchema::tables(ProjectSchema::Kind::TemplateLibrary)) {
        if (table.name != tbl::D_RGCharacteristic)
            continue;
        if (mLibrary.exec(ProjectSchema::createStatement(table)))
            return true;
        break;
    }
    if (error)
        *error = mLibrary.lastError();
    return false;
}

bool RegionFooters::hasRows()
{
    if (!hasTable())
        return false;
    bool ok = false;
    const qint64 rows = mLibrary.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tbl::D_RGCharacteristic),
                                          {}, 0, &ok);
    return ok && rows > 0;
}

QStringList RegionFooters::regions(QString *error)
{
    QStringList names;
    if (!hasTable())
        return names;
    // ORDER BY rowid returns the regions in insertion order.
    db::Statement q = mLibrary.prepare(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(kAreType, tbl::D_RGCharacteristic));
    while (q.isValid() && q.next())
        names << q.text(0);
    if ((!q.isValid() || q.hasError()) && error)
        *error = q.isValid() ? q.lastError() : mLibrary.lastError();
    return names;
}

QString RegionFooters::footerOf(const QString &region, QString *error)
{
    if (!hasTable())
        return {};
    // When several rows share a region, only the first by rowid is read.
    db::Statement q = mLibrary.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = :region ORDER BY rowid")
                                           .arg(kFootL, kFootM, kFootR, tbl::D_RGCharacteristic, kAreType));
    if (!q.isValid() || !q.bindText(QStringLiteral("region"), region)) {
        if (error)
            *error = mLibrary.lastError();
        return {};
    }
    QString footer;
    if (q.next()) {
        // Each later non-empty slot replaces an earlier one: FootL "A", an empty FootM and FootR
        // "B" give "B".
        for (int i = 0; i < 3; ++i) {
            if (!q.text(i).isEmpty())
                footer = q.text(i);
        }
    } else if (q.hasError() && error) {
        *error = q.lastError();
    }
    return footer;
}

RegionFooters::Position RegionFooters::positionOf(const TAppIni &ini)
{
    // Middle is checked first, so settings with both FootL and FootM set report Middle, and
    // settings with all three slots empty report Right.
    if (!ini.FootM.isEmpty())
        return Middle;
    if (!ini.FootL.isEmpty())
        return Left;
    return Right;
}

void RegionFooters::apply(TAppIni &ini, Position position, const QString &text)
{
    ini.FootL.clear();
    ini.FootM.clear();
    ini.FootR.clear();
    // apply(ini, Left, "X") leaves FootL as "X    " and the other two slots empty, and
    // positionOf() then returns Left.
    const QString footer = text + QStringLiteral("    ");
    switch (position) {
    case Left:
        ini.FootL = footer;
        break;
    case Middle:
        ini.FootM = footer;
        break;
    case Right:
        ini.FootR = footer;
        break;
    }
}

} // namespace lumora
