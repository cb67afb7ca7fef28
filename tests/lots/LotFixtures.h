#pragma once

// Shared by the lot tests: the installed lot forms and small sheets built in code.

#include "cell/TCell.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumora::test {

struct InstalledForm {
    int id = 0;
    QString name;
    QByteArray document; // uncompressed
};

// Every template of `nodeType` of the built default library, in ID order.
QList<InstalledForm> installedForms(int nodeType);
// The installed template named `name` (any type); empty document when missing.
InstalledForm installedForm(const QString &name);
bool loadForm(const InstalledForm &form, cell::TCell &cell);

// A definition note: national and enterprise condition `condition` (GBScale; the enterprise one
// with QBScale), rates and factors, measured cells of `row` from column `from` to `to`.
QString definitionNote(const QString &condition, const QString &rate, const QString &maxFactor, int row,
                       int from, int to);

} // namespace lumora::test
