#include "TemplateLibrary.h"

#include "FormSource.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace lumora::mkdata {

namespace {

struct Folder {
    int id = 0;
    int parent = -1;
    int depth = 0;
    QString name;  // as shown, code first ("0201混凝土结构")
    QString code;  // leading digits of the name, empty for folders without a code
    QString plain; // the name without its code
    int children = 0;
};

// divisions.txt: one folder per line, two spaces of indentation per level below its parent.
bool readDivisions(const QString &path, QList<Folder> *folders, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) {
        *error = QStringLiteral("%1:1: the file is not valid UTF-8").arg(path);
        return false;
    }
    static const QRegularExpression codeRe(QStringLiteral("^(\\d*)(.*)$"));
    QList<int> stack; // folder index per depth
    int lineNo = 0;
    for (QString line : text.split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        int spaces = 0;
        while (spaces < line.size() && line.at(spaces) == u' ')
            ++spaces;
        if (spaces < line.size() && line.at(spaces).isSpace())
            return *error = QStringLiteral("%1:%2: indent with spaces only").arg(path).arg(lineNo), false;
        if (spaces % 2)
            return *error = QStringLiteral("%1:%2: indentation must be two spaces a level").arg(path).arg(lineNo), false;
        const int depth = spaces / 2;
        if (depth > stack.size())
            return *error = QStringLiteral("%1:%2: indented deeper than one level below its parent").arg(path).arg(lineNo), false;
        Folder folder;
        folder.name = line.trimmed();
        folder.depth = depth;
        const QRegularExpressionMatch m = codeRe.match(folder.name);
        folder.code = m.captured(1);
        folder.plain = m.captured(2).trimmed();
        if (folder.plain.isEmpty())
            return *error = QStringLiteral("%1:%2: a folder needs a name").arg(path).arg(lineNo), false;
        if (!folder.code.isEmpty()) {
            const Folder *parent = depth > 0 ? &folders->at(stack.at(depth - 1)) : nullptr;
            if (folder.code.size() != 2 * (depth + 1)
                || (parent && !folder.code.startsWith(parent->code)))
                return *error = QStringLiteral("%1:%2: code %3 does not continue its parent's code")
                                    .arg(path).arg(lineNo).arg(folder.code), false;
        }
        for (const Folder &other : std::as_const(*folders))
            if (other.name == folder.name || (!folder.code.isEmpty() && other.code == folder.code))
                return *error = QStringLiteral("%1:%2: folder \"%3\" given twice").arg(path).arg(lineNo).arg(folder.name), false;
        stack.resize(depth);
        folder.parent = depth > 0 ? stack.at(depth - 1) : -1;
        stack.append(int(folders->size()));
        folders->append(folder);
    }
    if (folders->isEmpty())
        return *error = QStringLiteral("%1:1: no folders").arg(path), false;
    return true;
}

} // namespace

bool writeTemplateLibrary(const QString &dataDir, const QString &target, QString *error)
{
    const QString divisionsPath = QDir(dataDir).filePath(QStringLiteral("divisions.txt"));
    QList<Folder> folders;
    if (!readDivisions(divisionsPath, &folders, error))
        return false;

    QDir formDir(QDir(dataDir).filePath(QStringLiteral("forms")));
    const QStringList formFiles = formDir.entryList({QStringLiteral("*.form")}, QDir::Files, QDir::Name);
    if (formFiles.isEmpty()) {
        *error = QStringLiteral("%1: no *.form files").arg(formDir.path());
        return false;
    }
    QList<FormSource> forms;
    QList<int> formFolder;
    for (const QString &name : formFiles) {
        FormSource form;
        if (!parseFormSource(formDir.filePath(name), &form, error))
            return false;
        int found = -1;
        for (int k = 0; k < folders.size(); ++k)
            if (folders.at(k).code == form.folder || folders.at(k).name == form.folder)
                found = k;
        if (found < 0) {
            *error = QStringLiteral("%1:1: folder \"%2\" is not in divisions.txt").arg(form.file, form.folder);
            return false;
        }
        for (const FormSource &other : std::as_const(forms))
            if (other.name == form.name) {
                *error = QStringLiteral("%1:1: a second form named \"%2\"").arg(form.file, form.name);
                return false;
            }
        forms << form;
        formFolder << found;
    }

    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (!store::ProjectSchema::createFile(temp, store::ProjectSchema::Kind::TemplateLibrary, error))
        return false;
    bool ok = false;
    {
        db::Connection c;
        if (!c.open(temp, db::kDatabasePassword)) {
            *error = c.lastError();
            QFile::remove(temp);
            return false;
        }
        ok = [&]() {
            db::Transaction tx(c);
            if (!store::ProjectSchema::writeModelInfo(c, kLibraryName, kLibraryRegion, kLibraryYear,
                                                      kLibrarySign)) {
                *error = c.lastError();
                return false;
            }
            const QString insert = QStringLiteral(
                "INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, ModelID, "
                "ModelSign, OLE, F_SUBSECTIONCELLNAME, F_CHILDSUBSECTIONNAME, F_SUBENTRYNAME) "
                "VALUES (:id, :uid, :type, :sort, :name, :model, :sign, :ole, :fb, :zfb, :fx)");
            int nextId = 1;
            for (Folder &folder : folders) {
                folder.id = nextId++;
                const int uid = folder.parent < 0 ? -1 : folders.at(folder.parent).id;
                const int sort = folder.parent < 0 ? 0 : ++folders[folder.parent].children;
                if (!c.exec(insert, {{QStringLiteral(":id"), folder.id},
                                     {QStringLiteral(":uid"), uid},
                                     {QStringLiteral(":type"), store::NodeType::TemplateFolder},
                                     {QStringLiteral(":sort"), folder.parent < 0 ? folder.id : sort},
                                     {QStringLiteral(":name"), folder.name},
                                     {QStringLiteral(":model"), 0},
                                     {QStringLiteral(":sign"), kLibrarySign},
                                     {QStringLiteral(":ole"), QVariant()},
                                     {QStringLiteral(":fb"), QVariant()},
                                     {QStringLiteral(":zfb"), QVariant()},
                                     {QStringLiteral(":fx"), QVariant()}})) {
                    *error = c.lastError();
                    return false;
                }
            }
            // Forms follow the subfolders of their folder, in their "order" and then by name.
            QList<int> order(forms.size());
            for (int k = 0; k < forms.size(); ++k)
                order[k] = k;
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return forms.at(a).order < forms.at(b).order; });
            for (int k : std::as_const(order)) {
                const FormSource &form = forms.at(k);
                cell::TCell cell;
                if (!buildForm(form, cell, error))
                    return false;
                const QByteArray stored = TStreamZip::CompressStream(cell.SaveToBuffer());
                Folder &folder = folders[formFolder.at(k)];
                // An inspection-lot form names its 分部, 子分部 and 分项 (its folder's line).
                QString names[3];
                for (int f = formFolder.at(k); f >= 0; f = folders.at(f).parent)
                    if (folders.at(f).depth < 3 && !folders.at(f).code.isEmpty())
                        names[folders.at(f).depth] = folders.at(f).plain;
                const bool lot = form.nodeType == store::NodeType::InspectionLotTemplate;
                const int id = nextId++;
                if (!c.exec(insert, {{QStringLiteral(":id"), id},
                                     {QStringLiteral(":uid"), folder.id},
                                     {QStringLiteral(":type"), form.nodeType},
                                     {QStringLiteral(":sort"), ++folder.children},
                                     {QStringLiteral(":name"), form.name},
                                     {QStringLiteral(":model"), id},
                                     {QStringLiteral(":sign"), kLibrarySign},
                                     {QStringLiteral(":ole"), stored},
                                     {QStringLiteral(":fb"), lot ? QVariant(names[0]) : QVariant()},
                                     {QStringLiteral(":zfb"), lot ? QVariant(names[1]) : QVariant()},
                                     {QStringLiteral(":fx"), lot ? QVariant(names[2]) : QVariant()}})) {
                    *error = c.lastError();
                    return false;
                }
            }
            if (!tx.commit()) {
                *error = c.lastError();
                return false;
            }
            return true;
        }();
    }
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        *error = QStringLiteral("cannot replace %1").arg(target);
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace lumora::mkdata
