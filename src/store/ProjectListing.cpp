#include "store/ProjectListing.h"

#include "store/PrivateProjectCopy.h"
#include "store/TreeReader.h"

#include <QFileInfo>
#include <QTextStream>

namespace lumora {

bool listProjectTree(const QString &projectFile, QTextStream &out, QString *error)
{
    const bool library = QFileInfo(projectFile).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
    PrivateProjectCopy project;
    if (!(library ? project.openLibrary(projectFile, error) : project.open(projectFile, error)))
        return false;
    QList<store::TreeRow> rows;
    const bool read = library ? store::TreeReader::readTemplateTree(project.connection(), &rows, error)
                              : store::TreeReader::readProjectTree(project.connection(), &rows, error);
    if (!read)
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
