/*
 * Builds the hand-over package and the contents entries the editor shows, both from the same
 * document descriptions and page counts. writeVolumePackage reads the party's tree and checks the
 * contents form, then drops volumes that have no documents, all before any folder is created.
 * Next, for each volume it writes the attachments, prints tables and pictures into one PDF, and
 * prints the filled contents form. It finishes with the project copy, index.html and the readme,
 * and commits the folder. One running counter feeds the progress callback. Any stop or fatal error
 * returns before commit. volumeContentsEntries repeats the page numbering without printing, by
 * summing VolumeDocuments::pages.
 */
#include "output/VolumePackage.h"

#include "cell/TCell.h"
#include "cell/render/PrintOutput.h"
#include "output/BatchPrinter.h"
#include "output/PackageFolder.h"
#include "output/PackageIndex.h"
#include "output/VolumeDocuments.h"
#include "output/VolumeTree.h"
#include "store/TreeReader.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace lumora {

namespace {

// kMissing marks a document that could not be read or printed. kAttached marks one that was
// written as a separate file.
const QString kMissing = QStringLiteral("缺失");
const QString kAttached = QStringLiteral("附件");

// The documents and listed folders of one volume, in tree order.
QList<VolumeDocuments::Document> describeVolume(const VolumeTree &tree, const VolumeDocuments &docs,
                                                const VolumeTree::Volume &volume)
{
    QList<VolumeDocuments::Document> list;
    // IDs that have no row in the tree are skipped silently.
    for (int id : volume.nodes) {
        if (const store::TreeRow *row = tree.row(id))
            list.append(docs.describe(*row));
    }
    return list;
}

// Tables, pictures and attachments all count. This total is both the test for an empty volume and
// the progress denominator.
int documentCount(const QList<VolumeDocuments::Document> &list)
{
    int n = 0;
    for (const VolumeDocuments::Document &d : list)
        n += d.kind != VolumeDocuments::Kind::Folder;
    return n;
}

// The reason a package has nothing in it: the party has no document where the selection has some.
QString nothingToList(db::Connection &project, const VolumePackageRequest &request,
                      const VolumeDocuments &docs)
{
    VolumeTree all;
    QString ignored;
    // This only applies to a single party. If the same selection read for "全部" has documents, the
    // package is empty because of the party's marks, and the message says so.
    if (request.party != QStringLiteral("全部") && all.read(project, QStringLiteral("全部"), &ignored)) {
        for (const VolumeTree::Volume &v : all.volumes(request.selectedIds)) {
            if (documentCount(describeVolume(all, docs, v)) > 0)
                return QStringLiteral("没有参与该单位组卷的资料。");
        }
    }
    return QStringLiteral("所选节点中没有可列入目录的资料。");
}

// A name not yet used in `taken` (compared without case): "名称", "名称(2)", …
QString unique(const QString &base, const QString &suffix, QSet<QString> *taken)
{
    QString name = base + suffix;
    // For example, when "报告.pdf" is taken the next name is "报告(2).pdf", then "报告(3).pdf". Names
    // are compared in lower case, so "A.PDF" clashes with "a.pdf".
    for (int n = 2; taken->contains(name.toLower()); ++n)
        name = QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix);
    taken->insert(name.toLower());
    return name;
}

// Prints the contents form filled with `entries` into `pdf`. False with the reason.
bool printContents(const QByteArray &form, const QList<VolumeContents::Entry> &entries,
                   const QString &pdf, const QString &title, QString *why)
{
    cell::TCell contents;
    // Each call parses the unfilled form bytes again, so every volume's contents starts from a
    // clean form.
    if (contents.ReadFromBuffer(form) <= 0 || !VolumeContents::fill(contents, entries, why))
        return false;
    cell::PrintOutput out;
    if (!out.openPdf(pdf, title, why))
        return false;
    cell::PrintJob job;
    for (int s = 0; s < contents.GetTotalSheets(); ++s)
        job.sheets.append(s);
    // finish runs only after addBook succeeds, and the first failure's reason is left in why.
    return out.addBook(contents.book(), job, why) && out.finish(why);
}

} // namespace

VolumePackageResult writeVolumePackage(db::Connection &project, const VolumePackageRequest &request)
{
    VolumePackageResult result;
    VolumeTree tree;
    // A failed tree read returns with the reason that VolumeTree::read placed in result.error.
    if (!tree.read(project, request.party, &result.error))
        return result;

    // The form is read and checked before anything is written.
    if (!QFileInfo(request.contentsForm).isFile()) {
        result.error = QStringLiteral("没有找到文件:") + QDir::toNativeSeparators(request.contentsForm);
        return result;
    }
    cell::TCell form;
    if (form.OpenFile(request.contentsForm) <= 0) {
        result.error = QStringLiteral("目录表不能读取:%1 %2")
                           .arg(QDir::toNativeSeparators(request.contentsForm), form.LastError());
        return result;
    }
    if (!VolumeContents::checkForm(form, &result.error))
        return result;
    // The checked form is saved once as bytes and reused for each volume's contents.
    const QByteArray formBytes = form.SaveToBuffer();

    const VolumeDocuments docs(project);
    QList<VolumeTree::Volume> volumes = tree.volumes(request.selectedIds);
    QList<QList<VolumeDocuments::Document>> described;
    int count = 0;
    // The index advances only when a volume is kept. A removed volume gets no entry in described,
    // so volumes and described stay aligned index for index.
    for (qsizetype i = 0; i < volumes.size();) {
        QList<VolumeDocuments::Document> list = describeVolume(tree, docs, volumes.at(i));
        const int n = documentCount(list);
        if (n == 0) {
            volumes.removeAt(i);
            continue;
        }
        count += n;
        described.append(list);
        ++i;
    }
    // With nothing to list, the call returns here, before a package folder is created.
    if (count == 0) {
        result.error = nothingToList(project, request, docs);
        return result;
    }

    PackageFolder folder;
    if (!folder.create(request.folder, &result.error))
        return result;
    // Every fatal error after the folder exists goes through this wrapper, which names the target
    // folder and returns before commit.
    const auto fail = [&](const QString &why) {
        result.error = QStringLiteral("组卷没有完成,文件夹%1没有写入:%2")
                           .arg(QDir::toNativeSeparators(request.folder), why);
        return result;
    };
    int done = 0;
    // done is incremented before the callback, so the first document reports 1. When no callback
    // is given, progress always allows the run to continue.
    const auto progress = [&](const QString &name) {
        return !request.progress || request.progress(++done, count, name);
    };

    QList<PackageIndex::Volume> index;
    for (qsizetype v = 0; v < volumes.size(); ++v) {
        const QList<VolumeDocuments::Document> &list = described.at(v);
        // The volume number is zero-padded to two digits. The first volume gets "01 " followed by
        // the file-name form of its name, the twelfth gets "12 ", and numbers above 99 take three
        // digits.
        const QString base = QStringLiteral("%1 %2").arg(v + 1, 2, 10, QLatin1Char('0'))
                                 .arg(PackageIndex::fileName(volumes.at(v).name));
        PackageIndex::Volume entry;
        entry.name = volumes.at(v).name;
        QList<PackageIndex::Row> rows(list.size());
        QList<BatchPrinter::Item> items;
        QList<qsizetype> itemRow;   // the row of each printed item
        QSet<QString> attachedNames;
        // Failures are collected per row, so they are reported in tree order even though printed
        // items report theirs only after the batch run.
        QStringList rowFailures(list.size());   // named in tree order once the volume is done
        QString why;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const VolumeDocuments::Document &d = list.at(i);
            rows[i].title = d.title;
            if (d.kind == VolumeDocuments::Kind::Folder) {
                // Folders print nothing. Only a node of type 7 gets the remark "目录".
                if (d.nodeType == 7)
                    rows[i].remark = QStringLiteral("目录");
            } else if (d.kind == VolumeDocuments::Kind::Attachment) {
                // A refused progress call marks the result stopped and returns without commit.
                if (!progress(d.title)) {
                    result.stopped = true;
                    return result;
                }
                QByteArray bytes;
                // The name is reserved before the fetch, so a missing attachment still takes its
                // name and later duplicates are numbered as if it had been written.
                const QString relative = base + QStringLiteral("-附件/")
                                         + unique(PackageIndex::fileName(d.title), d.suffix, &attachedNames);
                // An unreadable attachment is not fatal. Its row is marked 缺失 and the reason is
                // recorded.
                if (!docs.fetch(d.id, &bytes, &why)) {
                    rows[i].remark = kMissing;
                    rowFailures[i] = QStringLiteral("%1: %2").arg(d.title, why);
                    continue;
                }
                // A failed write into the package folder is fatal for the whole package.
                if (!folder.write(relative, bytes, &why))
                    return fail(why);
                rows[i].remark = kAttached;
                rows[i].attachment = relative;
                ++result.documents;
            } else {
                items.append({d.id, d.title, false, d.kind == VolumeDocuments::Kind::Picture});
                itemRow.append(i);
            }
        }

        if (!items.isEmpty()) {
            cell::PrintOutput out;
            const QString pdf = base + QStringLiteral(".pdf");
            // All printed documents of a volume go into one PDF titled with the volume name.
            // Failing to open it is fatal.
            if (!out.openPdf(folder.filePath(pdf), volumes.at(v).name, &why))
                return fail(why);
            BatchPrinter printer;
            printer.leaveOutInstructions = true;
            printer.fetch = [&docs](int id, QByteArray *stored, QString *reason) {
                return docs.fetch(id, stored, reason);
            };
            printer.progress = [&](int, int, const QString &name) { return progress(name); };
            // The printer reports progress per item through the same counter as attachments, so
            // done and count cover both.
            const BatchPrinter::Result run = printer.run(items, out, cell::PrintJob::All,
                                                         BatchPrinter::AllSheets, {}, 1, true);
            // A stop during printing returns without commit, as for attachments.
            if (run.stopped) {
                result.stopped = true;
                return result;
            }
            // A run that printed pages and still failed is the file's failure (a full disk).
            if (run.outputFailed && run.pages > 0)
                return fail(run.problems.value(run.problems.size() - 1));
            // Each failed item left one problem, in the order of the items.
            qsizetype problem = 0;
            // Items map back to rows through itemRow. A negative start page means the item failed,
            // and its reason is taken from the next unused problem.
            for (qsizetype k = 0; k < items.size(); ++k) {
                PackageIndex::Row &row = rows[itemRow.at(k)];
                if (run.startPages.value(k) < 0) {
                    row.remark = kMissing;
                    rowFailures[itemRow.at(k)] = run.problems.value(problem++);
                } else {
                    // Reaching here with outputFailed means no pages were printed, so rows keep
                    // page 0 rather than start pages of a PDF that does not exist.
                    row.page = run.outputFailed ? 0 : run.startPages.value(k);
                    ++result.documents;
                }
            }
            // The volume links its PDF and adds to the page total only when the output succeeded.
            if (!run.outputFailed) {
                entry.pdf = pdf;
                result.pages += run.pages;
            }
        }

        for (const QString &failure : std::as_const(rowFailures)) {
            if (!failure.isEmpty())
                result.failures << failure;
        }
        QList<VolumeContents::Entry> entries;
        for (qsizetype i = 0; i < list.size(); ++i)
            entries.append({rows.at(i).title, list.at(i).nodeType, rows.at(i).page, rows.at(i).remark});
        const QString contentsPdf = base + QStringLiteral("-卷内目录.pdf");
        // Failing to print the contents is fatal, even though the volume's documents were already
        // written.
        if (!printContents(formBytes, entries, folder.filePath(contentsPdf),
                           volumes.at(v).name + QStringLiteral(" 卷内目录"), &why))
            return fail(why);
        entry.contentsPdf = contentsPdf;
        entry.rows = rows;
        index.append(entry);
        ++result.volumes;
    }

    QString why;
    QString projectCopy;
    // The project copy is optional. Its name comes from the project title, or from "工程" when the
    // title is empty, with ".PST" added.
    if (request.copyProject) {
        projectCopy = PackageIndex::fileName(request.projectTitle.isEmpty() ? QStringLiteral("工程")
                                                                            : request.projectTitle)
                      + QStringLiteral(".PST");
        if (!request.copyProject(folder.filePath(projectCopy), &why))
            return fail(QStringLiteral("工程副本没有写成:") + why);
    }
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The chain stops at the first failure, and commit comes last, so the folder is put in place
    // only after the index and readme are written.
    if (!folder.write(QStringLiteral("index.html"),
                      PackageIndex::html(request.projectTitle, request.party, date, index, projectCopy), &why)
        || !folder.write(QStringLiteral("查看说明.txt"), PackageIndex::readme(projectCopy), &why)
        || !folder.commit(&why))
        return fail(why);
    result.written = true;
    return result;
}

// The whole project tree is read here rather than a VolumeTree, so any node ID the caller passes
// can be described.
QList<VolumeContents::Entry> volumeContentsEntries(db::Connection &project, const QList<int> &nodeIds,
                                                   QStringList *failures)
{
    QList<VolumeContents::Entry> entries;
    QList<store::TreeRow> rows;
    QString why;
    if (!store::TreeReader::readProjectTree(project, &rows, &why)) {
        if (failures)
            *failures << why;
        return entries;
    }
    QHash<int, qsizetype> byId;
    for (qsizetype i = 0; i < rows.size(); ++i)
        byId.insert(rows.at(i).ID, i);
    const VolumeDocuments docs(project);
    // printed is the running page total. For example, a 3-page table gets page 1 and raises
    // printed to 3, and a picture after it then gets page 4.
    int printed = 0;
    for (int id : nodeIds) {
        const auto it = byId.constFind(id);
        // IDs not found in the tree are dropped without an entry or a failure.
        if (it == byId.cend())
            continue;
        const VolumeDocuments::Document d = docs.describe(rows.at(*it));
        VolumeContents::Entry e{d.title, d.nodeType, 0, {}};
        const int pages = docs.pages(d, &why);
        // An unreadable document takes no page and is marked 缺失.
        if (pages < 0) {
            e.remark = kMissing;
            if (failures)
                *failures << QStringLiteral("%1: %2").arg(d.title, why);
        } else if (pages > 0) {
            e.firstPage = printed + 1;
            printed += pages;
        } else if (d.kind == VolumeDocuments::Kind::Attachment) {
            e.remark = kAttached;
        }
        entries.append(e);
    }
    return entries;
}

} // namespace lumora
