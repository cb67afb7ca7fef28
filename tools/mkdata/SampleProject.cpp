#include "SampleProject.h"

#include "DatabaseFile.h"
#include "IndentedList.h"
#include "SampleFill.h"

#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "base/TDirServer.h"
#include "store/NodeTypes.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace lumora::mkdata {

namespace {

struct SampleTable {
    int line = 0;
    QString folder, templateName, name, position;
    bool example = false;
};

// sample.txt: "item NAME = VALUE" and "table FOLDER | TEMPLATE | NAME | POSITION [| example]".
bool readSample(const QString &path, QList<QPair<QString, QString>> *items, QList<SampleTable> *tables,
                QString *error)
{
    QList<IndentedLine> lines;
    if (!readIndentedList(path, &lines, error))
        return false;
    for (const IndentedLine &line : std::as_const(lines)) {
        const QString word = line.text.section(u' ', 0, 0);
        const QString rest = line.text.section(u' ', 1).trimmed();
        if (word == QLatin1String("item")) {
            QString name, value;
            splitAssignment(rest, &name, &value);
            if (name.isEmpty() || value.isEmpty())
                return *error = QStringLiteral("%1:%2: an item is \"item NAME = VALUE\"").arg(path).arg(line.line), false;
            items->append({name, value});
        } else if (word == QLatin1String("table")) {
            const QStringList f = rest.split(u'|');
            SampleTable t;
            t.line = line.line;
            if (f.size() < 4 || f.size() > 5 || (f.size() == 5 && f.at(4).trimmed() != QLatin1String("example")))
                return *error = QStringLiteral("%1:%2: a table is \"table FOLDER | TEMPLATE | NAME | POSITION [| example]\"")
                                    .arg(path).arg(line.line), false;
            t.folder = f.at(0).trimmed();
            t.templateName = f.at(1).trimmed();
            t.name = f.at(2).trimmed();
            t.position = f.at(3).trimmed();
            t.example = f.size() == 5;
            if (t.folder.isEmpty() || t.templateName.isEmpty() || t.name.isEmpty())
                return *error = QStringLiteral("%1:%2: folder, template and name are needed").arg(path).arg(line.line), false;
            tables->append(t);
        } else {
            return *error = QStringLiteral("%1:%2: unknown statement \"%3\"").arg(path).arg(line.line).arg(word), false;
        }
    }
    return true;
}

int firstInt(db::Connection &c, const QString &sql, const db::Bindings &values, int none = 0)
{
    db::Statement q = c.prepare(sql);
    if (!q.isValid() || !q.bindAll(values))
        return none;
    return q.next() ? int(q.integer(0)) : none;
}

// The operation date of the sample: its dates and weekdays.
const QDate kSampleDate(2026, 4, 15);

bool fillTable(TNodeServer &server, int id, const SampleValues &values, QString *error)
{
    QByteArray stored, document;
    if (!server.LoadOLEFromDataResources(id, &stored) || !TStreamZip::storedDocument(stored, &document, error)) {
        *error = QStringLiteral("the new table %1 cannot be read back: %2").arg(id).arg(*error);
        return false;
    }
    cell::TCell cell;
    if (cell.ReadFromBuffer(document) <= 0) {
        *error = QStringLiteral("the new table %1 does not load: %2").arg(id).arg(cell.LastError());
        return false;
    }
    // First what the program itself fills into a new table (project information, the weekday,
    // dates), through the information service over the sample's own database; then what a
    // clerk types.
    TConfigConn connections;
    connections.setProjectConnectionSource([&server] { return &server.PJFileConn; });
    TInfoServer info(connections);
    CellDefinitions::UpdataEngineeringInfo(cell, info, 0, kSampleDate, false);
    fillSample(cell, values);
    if (!server.SaveOLEtoDataResourcesTable(id, TStreamZip::CompressStream(cell.SaveToBuffer()))) {
        *error = QStringLiteral("the table %1 cannot be stored").arg(id);
        return false;
    }
    return true;
}

} // namespace

bool readSampleValues(const QString &dataDir, SampleValues *values, QString *error)
{
    const QString path = QDir(dataDir).filePath(QStringLiteral("project/sample.txt"));
    QList<QPair<QString, QString>> items;
    QList<SampleTable> tables;
    if (!readSample(path, &items, &tables, error))
        return false;
    const QString termsPath = QDir(dataDir).filePath(QStringLiteral("public/terms.txt"));
    QList<NamedEntry> terms;
    if (!readNamedList(termsPath, &terms, error))
        return false;
    for (const auto &[name, value] : std::as_const(items))
        values->items.insert(name, value);
    // The usual phrase of each term, as the clerk picks it.
    for (const NamedEntry &term : std::as_const(terms))
        if (!term.value.isEmpty() && !values->items.contains(term.fullName))
            values->items.insert(term.fullName, term.value.section(u'\n', 0, 0));
    values->date = CellDefinitions::dateText(QDate(2026, 4, 15));
    values->position = QStringLiteral("3层 ①～⑧/Ⓐ～Ⓓ轴");
    return true;
}

bool writeSampleProject(const QString &dataDir, const QString &projectTemplate, const QString &library,
                        const QString &programDir, const QString &target, QString *error)
{
    const QString path = QDir(dataDir).filePath(QStringLiteral("project/sample.txt"));
    QList<QPair<QString, QString>> items;
    QList<SampleTable> tables;
    if (!readSample(path, &items, &tables, error))
        return false;
    SampleValues values;
    if (!readSampleValues(dataDir, &values, error))
        return false;

    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (!QFile::copy(projectTemplate, temp)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(projectTemplate, temp);
        return false;
    }
    QFile(temp).setPermissions(QFile(temp).permissions() | QFileDevice::WriteOwner);
    const bool ok = [&] {
        TDirServer dirs(programDir);
        TNodeServer server(dirs, nullptr);
        if (!server.PJFileConn.open(temp, db::kDatabasePassword)) {
            *error = server.PJFileConn.lastError();
            return false;
        }
        if (!server.TemplateFileConn.open(library, db::kDatabasePassword)) {
            *error = server.TemplateFileConn.lastError();
            return false;
        }
        for (const auto &[name, value] : std::as_const(items)) {
            if (firstInt(server.PJFileConn, QStringLiteral("select count(*) from D_ItemInfo where NodeName = :n and PJID = 0"),
                         {{QStringLiteral(":n"), name}})
                != 1) {
                *error = QStringLiteral("%1: \"%2\" is not one of the default information items").arg(path, name);
                return false;
            }
            if (!server.PJFileConn.exec(QStringLiteral("update D_ItemInfo set Value = :v where NodeName = :n and PJID = 0"),
                                        {{QStringLiteral(":v"), value}, {QStringLiteral(":n"), name}})) {
                *error = server.PJFileConn.lastError();
                return false;
            }
        }
        int number = 0;
        QHash<int, int> ofTemplate; // tables made from each template so far
        for (const SampleTable &t : std::as_const(tables)) {
            const db::Bindings byFolder{{QStringLiteral(":n"), t.folder}};
            const int folder = firstInt(server.PJFileConn, QStringLiteral("select ID from D_TreeStandard where NodeName = :n"), byFolder);
            const db::Bindings byName{{QStringLiteral(":n"), t.templateName}};
            const int templateId = firstInt(server.TemplateFileConn,
                                            QStringLiteral("select ID from D_TreeStandard where NodeName = :n and NodeType <> 1"), byName);
            const int templateType = firstInt(server.TemplateFileConn,
                                              QStringLiteral("select NodeType from D_TreeStandard where ID = :id"),
                                              {{QStringLiteral(":id"), templateId}});
            const int example = t.example ? firstInt(server.TemplateFileConn,
                                                     QStringLiteral("select ID from T_Example where ModelID = :id"),
                                                     {{QStringLiteral(":id"), templateId}}, -1)
                                          : -1;
            if (folder == 0 || templateId == 0 || (t.example && example == -1)) {
                *error = QStringLiteral("%1:%2: no folder \"%3\", template \"%4\" or its example")
                             .arg(path).arg(t.line).arg(t.folder, t.templateName);
                return false;
            }
            TNodeTarget place;
            place.id = folder;
            place.NodeType = store::NodeType::UserFolder;
            const auto node = server.addCellFileNode2(&place, true, true, example, t.name, templateId,
                                                      store::projectTypeFromTemplate(templateType));
            if (!node) {
                *error = QStringLiteral("%1:%2: the table \"%3\" could not be added").arg(path).arg(t.line).arg(t.name);
                return false;
            }
            values.position = t.position;
            values.fromExample = t.example;
            values.number = QStringLiteral("%1").arg(++ofTemplate[templateId], 3, 10, QLatin1Char('0'));
            values.seed = unsigned(++number);
            if (!fillTable(server, node->id, values, error))
                return false;
        }
        return true;
    }();
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    return replaceFile(temp, target, error);
}

namespace {

QByteArray digestOf(const QString &file)
{
    QFile f(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return hash.result().toHex();
}

} // namespace

bool sampleChangedSinceMade(const QString &sample, const QString &stamp)
{
    if (!QFileInfo::exists(sample))
        return false;
    QString workingCopy = sample;
    workingCopy.chop(QFileInfo(sample).suffix().size());
    if (QFileInfo::exists(workingCopy + QStringLiteral("PS$")))
        return true;
    QFile made(stamp);
    if (!made.open(QIODevice::ReadOnly))
        return false;
    return made.readAll().trimmed() != digestOf(sample);
}

bool writeSampleStamp(const QString &sample, const QString &stamp, bool made, QString *error)
{
    QByteArray content;
    if (made) {
        content = digestOf(sample) + '\n';
    } else {
        QFile before(stamp);
        if (before.open(QIODevice::ReadOnly))
            content = before.readAll();
    }
    QSaveFile f(stamp);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) < 0 || !f.commit()) {
        *error = QStringLiteral("cannot write %1").arg(stamp);
        return false;
    }
    return true;
}

} // namespace lumora::mkdata
