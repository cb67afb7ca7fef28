/*
 * Reads the installed lot templates from the staged default library and builds definition notes
 * for sheets made in code. Both lookups go through one query that keeps only rows with a stored
 * document, decompresses each one and returns them in ID order; loadForm then reads such a
 * document into a sheet.
 */
#include "LotFixtures.h"

#include "lots/AssessDefinition.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/TStreamZip.h"

#include <QStringList>

namespace lumora::test {

namespace {

QList<InstalledForm> query(const QString &where, const QString &value, int type)
{
    QList<InstalledForm> out;
    db::Connection c;
    // A library that cannot be opened gives an empty list, so the tests see no forms.
    if (!c.open(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"), db::kDatabasePassword,
                db::Connection::OpenMode::ReadOnly))
        return out;
    db::Statement q = c.prepare(QStringLiteral("select ID, NodeName, OLE from D_TreeStandard where ") + where
                                + QStringLiteral(" and OLE is not null order by ID"));
    // An empty `value` selects the type filter bound to :t; otherwise the name is bound to :n.
    if (value.isEmpty())
        q.bind(QStringLiteral("t"), type);
    else
        q.bind(QStringLiteral("n"), value);
    while (q.next()) {
        InstalledForm f;
        f.id = int(q.integer(0));
        f.name = q.text(1);
        // A failed decompression leaves an empty document, which makes loadForm return false.
        if (TStreamZip::UnCompressStream(q.blob(2), &f.document) != TStreamZip::Result::Ok)
            f.document.clear();
        out << f;
    }
    return out;
}

} // namespace

QList<InstalledForm> installedForms(int nodeType)
{
    return query(QStringLiteral("NodeType = :t"), QString(), nodeType);
}

InstalledForm installedForm(const QString &name)
{
    const QList<InstalledForm> all = query(QStringLiteral("NodeName = :n"), name, 0);
    return all.isEmpty() ? InstalledForm{} : all.first();
}

bool loadForm(const InstalledForm &form, cell::TCell &cell)
{
    return !form.document.isEmpty() && cell.ReadFromBuffer(form.document) > 0;
}

QString definitionNote(const QString &condition, const QString &rate, const QString &maxFactor, int row, int from,
                       int to)
{
    QStringList lines(31);
    lines[0] = QStringLiteral("AssesCell");
    lines[1] = condition;
    lines[2] = rate;
    lines[3] = maxFactor;
    lines[4] = QString(condition).replace(QStringLiteral("GBScale"), QStringLiteral("QBScale"));
    lines[5] = rate;
    lines[6] = maxFactor;
    lines[20] = QStringLiteral("10");
    for (int c = from, k = 21; c <= to && k <= 30; ++c, ++k)
        lines[k] = lots::AssessDefinition::measuredLine(c, row);
    return lines.join(u'\n');
}

} // namespace lumora::test
