#include "store/ProjectListing.h"

#include "store/PrivateProjectCopy.h"
#include "store/TreeReader.h"

#include <QTextStream>

namespace lumora {

bool listProjectTree(const QString &projectFile, QTextStream &out, QString *error)
{
    PrivateProjectCopy project;
    QList<store::TreeRow> rows;
    if (!project.openTree(projectFile, &rows, error))
        return false;
    for (int index : store::TreeReader::displayOrder(rows)) {
        const store::TreeRow &row = rows.at(index);
        QString name = row.NodeName;
        name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        out << row.ID << '\t' << row.UID << '\t' << row.NodeType << '\t' << row.SortNo << '\t' << name
            << '\n';
    }
    out.flush();
    return true;
}

} // namespace lumora
