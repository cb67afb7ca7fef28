#include "TemplateLibrary.h"

#include "DatabaseFile.h"
#include "FormFit.h"
#include "SummaryMarks.h"
#include "FormSource.h"
#include "IndentedList.h"
#include "SampleFill.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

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
    int volume = 0; // T_Volume row of a 分部 or 子分部
};

// divisions.txt: one folder per line, two spaces of indentation per level below its parent.
bool readDivisions(const QString &path, QList<Folder> *folders, QString *error)
{
    QList<IndentedLine> lines;
    if (!readIndentedList(path, &lines, error))
        return false;
    static const QRegularExpression codeRe(QStringLiteral("^(\\d*)(.*)$"));
    for (const IndentedLine &line : std::as_const(lines)) {
        Folder folder;
        folder.name = line.text;
        folder.depth = line.depth;
        folder.parent = line.parent;
        const QRegularExpressionMatch m = codeRe.match(folder.name);
        folder.code = m.captured(1);
        folder.plain = m.captured(2).trimmed();
        if (folder.plain.isEmpty())
            return *error = QStringLiteral("%1:%2: a folder needs a name").arg(path).arg(line.line), false;
        if (!folder.code.isEmpty()) {
            const Folder *parent = folder.parent >= 0 ? &folders->at(folder.parent) : nullptr;
            if (folder.code.size() != 2 * (folder.depth + 1) || (parent && !folder.code.startsWith(parent->code)))
                return *error = QStringLiteral("%1:%2: code %3 does not continue its parent's code")
                                    .arg(path).arg(line.line).arg(folder.code), false;
        }
        for (const Folder &other : std::as_const(*folders))
            if (other.name == folder.name || (!folder.code.isEmpty() && other.code == folder.code))
                return *error = QStringLiteral("%1:%2: folder \"%3\" given twice").arg(path).arg(line.line).arg(folder.name), false;
        folders->append(folder);
    }
    if (folders->isEmpty())
        return *error = QStringLiteral("%1:1: no folders").arg(path), false;
    return true;
}

// The keys of the clause library (public/clauses.txt), when the sources have one.
bool readClauseKeys(const QString &sourceDir, QSet<QString> *keys, bool *present, QString *error)
{
    const QString path = QDir(sourceDir).filePath(QStringLiteral("public/clauses.txt"));
    *present = QFileInfo::exists(path);
    QList<IndentedLine> lines;
    if (*present && !readIndentedList(path, &lines, error))
        return false;
    for (const IndentedLine &line : std::as_const(lines)) {
        QString key, text;
        splitAssignment(line.text, &key, &text);
        keys->insert(key);
    }
    return true;
}

// Every clause a built form links to (a note of 81 lines, the key on its last) has its summary
// in the clause library, or a double click on the clause would show nothing.
bool checkClauseSummaries(const FormSource &form, const cell::TCell &cell, const QSet<QString> &keys, QString *error)
{
    for (const FormStatement &st : form.statements) {
        if (st.kind != FormStatement::Cell)
            continue;
        const QStringList lines = cell.GetCellNote(st.rect.col1, st.rect.row1, 0).split(u'\n');
        if (lines.size() != 81 || keys.contains(lines.at(80)))
            continue;
        *error = QStringLiteral("%1:%2: clause \"%3\" has no summary in public/clauses.txt")
                     .arg(form.file)
                     .arg(st.line)
                     .arg(lines.at(80));
        return false;
    }
    return true;
}

bool readForms(const QString &sourceDir, const QList<Folder> &folders, QList<FormSource> *forms,
               QList<int> *formFolder, QString *error)
{
    QDir formDir(QDir(sourceDir).filePath(QStringLiteral("forms")));
    const QStringList formFiles = formDir.entryList({QStringLiteral("*.form")}, QDir::Files, QDir::Name);
    if (formFiles.isEmpty()) {
        *error = QStringLiteral("%1: no *.form files").arg(formDir.path());
        return false;
    }
    for (const QString &name : formFiles) {
        FormSource form;
        if (!parseFormSource(formDir.filePath(name), &form, error))
            return false;
        int found = -1;
        for (int k = 0; k < folders.size(); ++k)
            if (folders.at(k).code == form.folder || folders.at(k).name == form.folder)
                found = k;
        if (found < 0) {
            *error = QStringLiteral("%1:%2: folder \"%3\" is not in divisions.txt")
                         .arg(form.file)
                         .arg(form.folderLine)
                         .arg(form.folder);
            return false;
        }
        for (const FormSource &other : std::as_const(*forms))
            if (other.name == form.name) {
                *error = QStringLiteral("%1:1: a second form named \"%2\"").arg(form.file, form.name);
                return false;
            }
        forms->append(form);
        formFolder->append(found);
    }
    return true;
}

// The volume marks a node carries, in the order of the columns shigong_zj, jianli_zj,
// guanli_zj, danganguan_zj, jianshe_zj, shiji_zj: who keeps the document at hand-over. Folders
// take part in every volume their documents may go to; the administration volume is local
// practice and left to the user.
QStringList marksFor(int nodeType)
{
    const QString m = QStringLiteral("●");
    const QString none;
    switch (nodeType) {
    case store::NodeType::TemplateFolder:
        return {m, m, none, m, m, m};
    case store::NodeType::InspectionLotTemplate:
        return {m, m, none, none, m, none};
    case store::NodeType::DivisionTemplate:
    case store::NodeType::SubDivisionTemplate:
    case store::NodeType::SubItemTemplate:
    case store::NodeType::NumberedC1C7Template:
        return {m, m, none, m, m, none};
    case store::NodeType::NumberedABC0Template:
        return {m, m, none, none, m, none};
    default:
        return {m, none, none, none, m, none};
    }
}

// The filled example of a form (given as its built document): a document number and a
// position as a clerk would give them.
QByteArray filledExample(const FormSource &form, const QByteArray &document, const Folder &folder, int id,
                         const SampleValues &sample, QString *error)
{
    cell::TCell cell;
    if (cell.ReadFromBuffer(document) <= 0) {
        *error = QStringLiteral("%1: the built form does not load again: %2").arg(form.file, cell.LastError());
        return {};
    }
    SampleValues values = sample;
    values.seed = unsigned(id);
    values.number = form.nodeType == store::NodeType::InspectionLotTemplate && folder.code.size() == 6
                        ? folder.code + QStringLiteral("01001")
                        : QStringLiteral("001");
    fillSample(cell, values);
    return TStreamZip::CompressStream(cell.SaveToBuffer());
}

class LibraryWriter
{
public:
    LibraryWriter(db::Connection &c, const LibraryInfo &info, QString *error)
        : c(c), info(info), error(error)
    {
    }

    bool node(int id, int uid, int type, int sort, const QString &name, const QByteArray &ole,
              const QString (&names)[3])
    {
        const QStringList marks = marksFor(type);
        const bool lot = type == store::NodeType::InspectionLotTemplate;
        return run(QStringLiteral("INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, ModelID, "
                                  "ModelSign, OLE, hasAre, shigong_zj, jianli_zj, guanli_zj, danganguan_zj, "
                                  "jianshe_zj, shiji_zj, F_SUBSECTIONCELLNAME, F_CHILDSUBSECTIONNAME, "
                                  "F_SUBENTRYNAME, F_SUBSECTIONCELLID, F_CHILDSUBSECTIONCELLID, F_SUBENTRYCELLID) "
                                  "VALUES (:id, :uid, :type, :sort, :name, :model, :sign, :ole, 0, :m0, :m1, :m2, "
                                  ":m3, :m4, :m5, :fb, :zfb, :fx, 0, 0, 0)"),
                   {{QStringLiteral(":id"), id},
                    {QStringLiteral(":uid"), uid},
                    {QStringLiteral(":type"), type},
                    {QStringLiteral(":sort"), sort},
                    {QStringLiteral(":name"), name},
                    {QStringLiteral(":model"), type == store::NodeType::TemplateFolder ? 0 : id},
                    {QStringLiteral(":sign"), info.sign},
                    {QStringLiteral(":ole"), ole.isEmpty() ? QVariant() : QVariant(ole)},
                    {QStringLiteral(":m0"), marks.at(0)},
                    {QStringLiteral(":m1"), marks.at(1)},
                    {QStringLiteral(":m2"), marks.at(2)},
                    {QStringLiteral(":m3"), marks.at(3)},
                    {QStringLiteral(":m4"), marks.at(4)},
                    {QStringLiteral(":m5"), marks.at(5)},
                    {QStringLiteral(":fb"), lot ? QVariant(names[0]) : QVariant()},
                    {QStringLiteral(":zfb"), lot ? QVariant(names[1]) : QVariant()},
                    {QStringLiteral(":fx"), lot ? QVariant(names[2]) : QVariant()}});
    }

    // Volume positions: one per 分部 and 子分部, in the order of the division list.
    bool volumes(QList<Folder> &folders)
    {
        int next = 1;
        QHash<int, int> sorts;
        for (Folder &f : folders) {
            if (f.code.isEmpty() || f.depth > 1)
                continue;
            f.volume = next++;
            const int parent = f.parent >= 0 ? folders.at(f.parent).volume : -1;
            if (!run(QStringLiteral("INSERT INTO T_Volume (ID, Uid, NodeName, SortNo) VALUES (:id, :uid, :name, :sort)"),
                     {{QStringLiteral(":id"), f.volume},
                      {QStringLiteral(":uid"), parent},
                      {QStringLiteral(":name"), f.name},
                      {QStringLiteral(":sort"), ++sorts[parent]}}))
                return false;
        }
        return true;
    }

    // Numbering tables: the 分部 (NodeType 3) with their 子分部 (4) under both numbered roots,
    // carrying their volume positions; the categories of the archive (group -337).
    bool numbering(const QList<Folder> &folders, const QList<IndentedLine> &categories, const QString &categoriesPath)
    {
        // The program lists a group from its last row (by ID) to its first, so the rows are
        // numbered downwards: the lists then read in the order of the sources, and the first
        // code of each list is its default.
        int total = int(categories.size());
        for (const Folder &f : folders)
            total += f.code.isEmpty() || f.depth > 1 ? 0 : 2;
        int next = total;
        for (const int root : {-300, -400}) {
            QHash<int, int> ids;
            for (int k = 0; k < folders.size(); ++k) {
                const Folder &f = folders.at(k);
                if (f.code.isEmpty() || f.depth > 1)
                    continue;
                ids[k] = next--;
                // A 子分部 is listed by its own two digits ("02基础" of 0102基础): the number takes
                // the first two characters of each list's entry.
                const QString listed = f.depth == 0 ? f.name : f.code.mid(2) + f.plain;
                if (!bianHao(ids[k], f.depth == 0 ? root : ids.value(f.parent), f.volume, listed,
                             f.depth == 0 ? 3 : 4))
                    return false;
            }
        }
        QList<int> ids(categories.size());
        for (int k = 0; k < categories.size(); ++k) {
            const IndentedLine &line = categories.at(k);
            if (line.depth > 1) {
                *error = QStringLiteral("%1:%2: categories are one level below their group").arg(categoriesPath).arg(line.line);
                return false;
            }
            ids[k] = next--;
            if (!bianHao(ids[k], line.depth == 0 ? -337 : ids.at(line.parent), 0, line.text, line.depth == 0 ? 71 : 74))
                return false;
        }
        return true;
    }

    // An inspection-lot form files with the volume of its 子分部 and is summed up by the
    // library's summary templates.
    bool lotLinks(int id, int volume, int division, int subDivision, int subItem)
    {
        if (volume > 0
            && !run(QStringLiteral("INSERT INTO T_FBFXVolume (UID, NodeType, VolemuID) VALUES (:id, 31, :v)"),
                    {{QStringLiteral(":id"), id}, {QStringLiteral(":v"), volume}}))
            return false;
        return run(QStringLiteral("UPDATE D_TreeStandard SET F_SUBSECTIONCELLID = :fb, F_CHILDSUBSECTIONCELLID = :zfb, "
                                  "F_SUBENTRYCELLID = :fx WHERE ID = :id"),
                   {{QStringLiteral(":fb"), division},
                    {QStringLiteral(":zfb"), subDivision},
                    {QStringLiteral(":fx"), subItem},
                    {QStringLiteral(":id"), id}});
    }

    bool systemTable(int requestForm)
    {
        return run(QStringLiteral("INSERT INTO SystemTable (ID, NodeID, NodeName) VALUES (0, :id, '工程报验单')"),
                   {{QStringLiteral(":id"), requestForm}});
    }

    // regions.txt: "地区 = 左|中|右 文字": the footer a table of that region carries.
    bool regions(const QList<IndentedLine> &lines, const QString &path)
    {
        int id = 0;
        for (const IndentedLine &line : lines) {
            QString region, footer;
            splitAssignment(line.text, &region, &footer);
            const QString where = footer.section(u' ', 0, 0);
            const QString text = footer.section(u' ', 1).trimmed();
            const int slot = where == QStringLiteral("左") ? 0 : where == QStringLiteral("中") ? 1 : where == QStringLiteral("右") ? 2 : -1;
            if (line.depth != 0 || region.isEmpty() || slot < 0 || text.isEmpty()) {
                *error = QStringLiteral("%1:%2: a region is \"地区 = 左|中|右 页脚文字\"").arg(path).arg(line.line);
                return false;
            }
            QString foot[3];
            foot[slot] = text;
            if (!run(QStringLiteral("INSERT INTO D_RGCharacteristic (ID, AreType, FootL, FootM, FootR) "
                                    "VALUES (:id, :area, :l, :m, :r)"),
                     {{QStringLiteral(":id"), ++id},
                      {QStringLiteral(":area"), region},
                      {QStringLiteral(":l"), foot[0]},
                      {QStringLiteral(":m"), foot[1]},
                      {QStringLiteral(":r"), foot[2]}}))
                return false;
        }
        return true;
    }

    bool example(int id, int templateId, const QString &name, const QByteArray &ole)
    {
        return run(QStringLiteral("INSERT INTO T_Example (ID, UID, NodeType, ModelID, NodeName, OLE) "
                                  "VALUES (:id, -1, 202, :model, :name, :ole)"),
                   {{QStringLiteral(":id"), id},
                    {QStringLiteral(":model"), templateId},
                    {QStringLiteral(":name"), name},
                    {QStringLiteral(":ole"), ole}});
    }

private:
    bool bianHao(int id, int uid, int vid, const QString &name, int type)
    {
        return run(QStringLiteral("INSERT INTO T_BianHao (ID, UID, VID, NodeName, NodeType) VALUES (:id, :uid, :vid, :name, :type)"),
                   {{QStringLiteral(":id"), id},
                    {QStringLiteral(":uid"), uid},
                    {QStringLiteral(":vid"), vid},
                    {QStringLiteral(":name"), name},
                    {QStringLiteral(":type"), type}});
    }

    bool run(const QString &sql, const db::Bindings &values)
    {
        if (c.exec(sql, values))
            return true;
        *error = c.lastError();
        return false;
    }

    db::Connection &c;
    const LibraryInfo &info;
    QString *error;
};

// An optional list beside the sources; missing means empty.
bool readOptionalList(const QString &path, QList<IndentedLine> *lines, QString *error)
{
    lines->clear();
    return !QFileInfo::exists(path) || readIndentedList(path, lines, error);
}

} // namespace

QString exampleName(const QString &templateName)
{
    return templateName + QStringLiteral("(范例)");
}

bool writeTemplateLibrary(const QString &sourceDir, const QString &target, QString *error)
{
    return writeTemplateLibrary(sourceDir, kDefaultLibrary, nullptr, target, error);
}

bool writeTemplateLibrary(const QString &sourceDir, const LibraryInfo &info, const SampleValues *sample,
                          const QString &target, QString *error)
{
    const QDir dir(sourceDir);
    QList<Folder> folders;
    if (!readDivisions(dir.filePath(QStringLiteral("divisions.txt")), &folders, error))
        return false;
    QList<FormSource> forms;
    QList<int> formFolder;
    if (!readForms(sourceDir, folders, &forms, &formFolder, error))
        return false;
    const QString categoriesPath = dir.filePath(QStringLiteral("categories.txt"));
    const QString regionsPath = dir.filePath(QStringLiteral("regions.txt"));
    QList<IndentedLine> categories, regions;
    if (!readOptionalList(categoriesPath, &categories, error) || !readOptionalList(regionsPath, &regions, error))
        return false;
    QSet<QString> clauseKeys;
    bool clauseLibrary = false;
    if (!readClauseKeys(sourceDir, &clauseKeys, &clauseLibrary, error))
        return false;

    return writeDatabaseFile(target, store::ProjectSchema::Kind::TemplateLibrary, [&](db::Connection &c) {
        LibraryWriter w(c, info, error);
        if (!store::ProjectSchema::writeModelInfo(c, info.name, info.region, info.year, info.sign)) {
            *error = c.lastError();
            return false;
        }
        const QString none[3];
        int nextId = 1;
        for (Folder &folder : folders) {
            folder.id = nextId++;
            const int uid = folder.parent < 0 ? -1 : folders.at(folder.parent).id;
            const int sort = folder.parent < 0 ? folder.id : ++folders[folder.parent].children;
            if (!w.node(folder.id, uid, store::NodeType::TemplateFolder, sort, folder.name, {}, none))
                return false;
        }
        if (!w.volumes(folders) || !w.numbering(folders, categories, categoriesPath) || !w.regions(regions, regionsPath))
            return false;

        // Forms follow the subfolders of their folder, in their "order" and then by file name.
        QList<int> order(forms.size());
        for (int k = 0; k < forms.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return forms.at(a).order < forms.at(b).order; });
        QList<int> formIds(forms.size());
        QList<QByteArray> documents(forms.size()); // as built, for the examples
        QHash<int, int> firstOfType;
        for (int k : std::as_const(order)) {
            const FormSource &form = forms.at(k);
            cell::TCell cell;
            if (!buildForm(form, cell, error) || !checkFormFitsOnePage(form, cell.book(), error)
                || !checkSummaryMarks(form, error)
                || (clauseLibrary && !checkClauseSummaries(form, cell, clauseKeys, error)))
                return false;
            Folder &folder = folders[formFolder.at(k)];
            // An inspection-lot form names its 分部, 子分部 and 分项 (its folder's line).
            QString names[3];
            for (int f = formFolder.at(k); f >= 0; f = folders.at(f).parent)
                if (folders.at(f).depth < 3 && !folders.at(f).code.isEmpty())
                    names[folders.at(f).depth] = folders.at(f).plain;
            formIds[k] = nextId++;
            if (!firstOfType.contains(form.nodeType))
                firstOfType.insert(form.nodeType, formIds.at(k));
            documents[k] = cell.SaveToBuffer();
            if (!w.node(formIds.at(k), folder.id, form.nodeType, ++folder.children, form.name,
                        TStreamZip::CompressStream(documents.at(k)), names))
                return false;
        }

        int exampleId = 0;
        for (int k : std::as_const(order)) {
            const FormSource &form = forms.at(k);
            const Folder &folder = folders.at(formFolder.at(k));
            if (form.nodeType == store::NodeType::InspectionLotTemplate) {
                int volume = 0;
                for (int f = formFolder.at(k); f >= 0 && volume == 0; f = folders.at(f).parent)
                    if (folders.at(f).depth == 1)
                        volume = folders.at(f).volume;
                if (!w.lotLinks(formIds.at(k), volume, firstOfType.value(store::NodeType::DivisionTemplate),
                                firstOfType.value(store::NodeType::SubDivisionTemplate),
                                firstOfType.value(store::NodeType::SubItemTemplate)))
                    return false;
            }
            if (form.name.contains(QStringLiteral("报审、报验表")) && !w.systemTable(formIds.at(k)))
                return false;
            const bool filled = form.nodeType == store::NodeType::InspectionLotTemplate
                                || form.nodeType == store::NodeType::NumberedC1C7Template
                                || form.nodeType == store::NodeType::NumberedABC0Template;
            if (sample && filled) {
                const QByteArray ole = filledExample(form, documents.at(k), folder, formIds.at(k), *sample, error);
                if (ole.isEmpty() || !w.example(++exampleId, formIds.at(k), exampleName(form.name), ole))
                    return false;
            }
        }
        return true;
    }, error);
}

bool writeFormDocument(const QString &formFile, const QString &target, QString *error)
{
    FormSource form;
    if (!parseFormSource(formFile, &form, error))
        return false;
    cell::TCell cell;
    if (!buildForm(form, cell, error) || !checkFormFitsOnePage(form, cell.book(), error))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (cell.SaveFile(temp) <= 0) {
        *error = QStringLiteral("cannot write %1").arg(temp);
        QFile::remove(temp);
        return false;
    }
    return replaceFile(temp, target, error);
}

} // namespace lumora::mkdata
