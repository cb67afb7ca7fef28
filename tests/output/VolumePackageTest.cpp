// The hand-over package of the sample project: files, PDFs whose text extracts exactly, page
// numbers that point at each document's own page, an index.html that stays inside the package,
// and the failures: a damaged table, nothing to list, a stop, a folder that cannot be written.
#include "cell/TCell.h"
#include "cell/render/PrintJob.h"
#include "output/VolumePackage.h"
#include "output/VolumeTree.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/StoredValue.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace lumora;

namespace {

// The installed contents form. It is given to every request, and the refusal test copies it with
// one cell definition removed.
const QString kForm = QStringLiteral(LUMORA_STAGE_DIR "/Volume/组卷目录表.cll");

// Runs an external program and returns its standard output decoded as UTF-8, waiting at most
// 120000 ms. A program that cannot be started gives an empty string, so the caller's comparison
// fails instead of hanging.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Strips every whitespace character. Text pulled from a PDF, whose spacing and line breaks depend
// on layout, can then be matched by plain containment; for example "文件 题名\n" becomes "文件题名".
QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Gives pdftotext the same first and last page so only that page is extracted; "-" sends the text
// to standard output.
QString pageText(const QString &pdf, int page)
{
    return squeezed(tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                       QString::number(page), pdf, QStringLiteral("-")}));
}

// Reads the count from pdfinfo's "Pages:" line. It returns -1 when that line is absent, so any
// later upper-bound check against it fails.
int pdfPages(const QString &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(tool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A row of index.html's tables: its title, its link and its remark.
struct IndexRow {
    // Still HTML-escaped; callers pass it through unescaped before comparing with database names.
    QString title;
    // Empty when the row's title cell has no anchor, as for a document marked missing.
    QString href;
    QString remark;
};

// Collects index rows whose cells come in this exact order: number, title with optional link,
// page, remark. The pattern needs no whitespace between tags and the class names "n" and "p". Rows
// written any other way are skipped silently, and the size checks in the tests then catch the
// shortfall.
QList<IndexRow> indexRows(const QString &html)
{
    QList<IndexRow> rows;
    static const QRegularExpression row(QStringLiteral(
        "<tr[^>]*><td class=\"n\">\\d+</td><td>(?:<a href=\"([^\"]*)\">)?([^<]*)(?:</a>)?</td><td class=\"p\">[^<]*</td><td>([^<]*)</td></tr>"));
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Capture 2 is the title and capture 1 the link, which stays empty when the optional
        // anchor group did not match.
        rows.append({m.captured(2), m.captured(1), m.captured(3)});
    }
    return rows;
}

// Reverses the four entities the index uses. "&amp;" is replaced last, so escaped text such as
// "&amp;lt;" comes back as "&lt;" rather than being decoded twice into "<".
QString unescaped(QString html)
{
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Each test works on its own copy of the sample project in a temporary folder. The updates and
// inserts a test makes therefore never reach the staged file or another test.
class VolumePackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = dir.file(QStringLiteral("示例工程.PST"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), project));
        // Gives the owner write access to the copied file so the tests' update and insert
        // statements can change it.
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(connection.open(project, db::kDatabasePassword)) << connection.lastError().toStdString();
    }

    // The folder lies inside the temporary folder, and the party defaults to the contractor.
    // copyProject copies the fixture's project file to whatever target the writer asks for; tests
    // replace it to simulate a failed copy.
    VolumePackageRequest request(const QString &party = QStringLiteral("施工单位"))
    {
        VolumePackageRequest r;
        r.folder = dir.file(QStringLiteral("交付/2026-12-13组卷"));
        r.projectTitle = QStringLiteral("示例工程");
        r.party = party;
        r.contentsForm = kForm;
        r.copyProject = [this](const QString &target, QString *) { return QFile::copy(project, target); };
        return r;
    }

    // The heading of a stored table: the first text of row 1 of its first printed sheet.
    QString heading(int id)
    {
        QByteArray stored, document;
        QString why;
        // The result of the read is not checked here. Stored bytes that do not unpack or parse
        // lead to an empty heading, and the caller's assertion then fails naming the title.
        StoredValue::read(connection, QStringLiteral("D_DataResources"), id, &stored, &why);
        cell::TCell t;
        if (!TStreamZip::storedDocument(stored, &document) || t.ReadFromBuffer(document) <= 0)
            return {};
        for (int s = 0; s < t.GetTotalSheets(); ++s) {
            // Sheets for which keepsOwnSetup is true are passed over; the heading is looked for
            // only on the remaining sheets.
            if (cell::PrintJob::keepsOwnSetup(t.book(), s))
                continue;
            // Only row 1 is scanned, columns 1 up to GetCols exclusive. The first non-blank cell
            // wins and is returned squeezed so it can be found in pdftotext output.
            for (int col = 1; col < t.GetCols(s); ++col) {
                if (!t.GetCellString(col, 1, s).trimmed().isEmpty())
                    return squeezed(t.GetCellString(col, 1, s));
            }
        }
        return {};
    }

    int idOf(const QString &name)
    {
        // Matches the node name exactly and takes the first row returned. The tests therefore rely
        // on each name they look up being unique in the sample project.
        db::Statement q = connection.prepare(QStringLiteral("select ID from D_TreeStandard where NodeName = :n"));
        EXPECT_TRUE(q.bindText(QStringLiteral("n"), name) && q.next()) << name.toStdString();
        return int(q.integer(0));
    }

    // Declared before the connection, so the connection is destroyed first and the database is
    // closed before the temporary folder is removed.
    test::TempDir dir;
    QString project;
    db::Connection connection;
};

} // namespace

TEST_F(VolumePackageTest, ContractorPackageHoldsEveryDocumentAtItsPage)
{
    const VolumePackageRequest r = request();
    QList<int> progressSeen;
    VolumePackageRequest counted = r;
    // Records each index and goes on while the index does not exceed the count. Comparing the
    // record's size with result.documents checks that progress is reported once per document.
    counted.progress = [&](int index, int count, const QString &) {
        progressSeen << index;
        return index <= count;
    };
    const VolumePackageResult result = writeVolumePackage(connection, counted);
    ASSERT_TRUE(result.written) << result.error.toStdString();
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u'\n').toStdString();
    EXPECT_GE(result.volumes, 4);
    EXPECT_GE(result.documents, 10);
    EXPECT_EQ(progressSeen.size(), result.documents);

    const QDir package(r.folder);
    const QString html = QString::fromUtf8(test::readAll(package.filePath(QStringLiteral("index.html"))));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(package.filePath(QStringLiteral("查看说明.txt"))));
    EXPECT_TRUE(QFileInfo::exists(package.filePath(QStringLiteral("示例工程.PST"))));
    EXPECT_TRUE(html.contains(QStringLiteral("施工单位")));
    // The index must stay self-contained: no web schemes, no scripts and no src attributes pulling
    // content in.
    EXPECT_FALSE(html.contains(QStringLiteral("http:"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("https:"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("src="), Qt::CaseInsensitive));
    // Nothing else is left beside the package.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("交付"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2026-12-13组卷")});

    // Every link resolves to a package file; every #page lies within that PDF.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    // Caches each PDF's page count so pdfinfo runs once per file, however many links point into
    // it.
    QHash<QString, int> pages;
    int links = 0;
    // links is incremented in the loop header, so every href is counted, including those without a
    // page.
    for (auto it = href.globalMatch(html); it.hasNext(); ++links) {
        const QString link = it.next().captured(1);
        // The part before '#' is percent-decoded into a package-relative path. Absolute paths,
        // ".." and any colon (a drive or scheme) are rejected, so every link must resolve inside
        // the package folder.
        const QString path = QUrl::fromPercentEncoding(link.section(u'#', 0, 0).toUtf8());
        ASSERT_FALSE(path.startsWith(u'/') || path.contains(QStringLiteral("..")) || path.contains(u':')) << link.toStdString();
        const QString file = package.filePath(path);
        ASSERT_TRUE(QFileInfo(file).isFile()) << link.toStdString();
        if (link.contains(QStringLiteral("#page="))) {
            if (!pages.contains(file))
                pages.insert(file, pdfPages(file));
            // The text after "#page=" is the page number; for example "a.pdf#page=7" gives 7.
            const int page = link.section(QStringLiteral("#page="), 1).toInt();
            EXPECT_GE(page, 1);
            EXPECT_LE(page, pages.value(file)) << link.toStdString();
        }
    }
    // Requires more links than the two PDFs of each volume, so at least some document links must
    // exist beyond them.
    EXPECT_GT(links, result.volumes * 2);

    // Every PDF embeds its fonts.
    const QStringList pdfs = package.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // Two PDFs per volume: the volume itself and its contents, whose name is the volume's with
    // "-卷内目录" appended (see below).
    EXPECT_EQ(pdfs.size(), result.volumes * 2);
    for (const QString &pdf : pdfs) {
        // pdffonts prints two header lines and then one line per font. The emb column is the fifth
        // field counted from the right, because type names such as "CID TrueType" contain spaces
        // and would shift a count from the left.
        const QStringList lines = tool(QStringLiteral("pdffonts"), {package.filePath(pdf)}).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GT(lines.size(), 2) << pdf.toStdString();
        for (const QString &line : lines.mid(2)) {
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            ASSERT_GE(fields.size(), 5);
            EXPECT_EQ(fields.at(fields.size() - 5), QStringLiteral("yes")) << pdf.toStdString() << ": " << line.toStdString();
        }
    }

    // Each row with a page: that page of the volume PDF holds the document's heading, and the
    // contents PDF of the volume names the document.
    const QList<IndexRow> rows = indexRows(html);
    ASSERT_GE(rows.size(), result.documents);
    int checked = 0;
    for (const IndexRow &row : rows) {
        // Rows without a page (attachments, missing documents) are skipped. checked must still
        // equal result.documents, so every counted document row carries a page.
        if (!row.href.contains(QStringLiteral("#page=")))
            continue;
        const QString pdf = package.filePath(QUrl::fromPercentEncoding(row.href.section(u'#', 0, 0).toUtf8()));
        const int page = row.href.section(QStringLiteral("#page="), 1).toInt();
        const QString title = unescaped(row.title);
        // The expected heading is read from the database by the row's title, tying the printed
        // page back to the stored table.
        const QString expected = heading(idOf(title));
        ASSERT_FALSE(expected.isEmpty()) << title.toStdString();
        EXPECT_TRUE(pageText(pdf, page).contains(expected)) << title.toStdString() << " page " << page;
        // Drops ".pdf" from the volume's file and appends the contents suffix, e.g. "x.pdf"
        // becomes "x-卷内目录.pdf".
        const QString contents = pdf.chopped(4) + QStringLiteral("-卷内目录.pdf");
        EXPECT_TRUE(squeezed(tool(QStringLiteral("pdftotext"), {contents, QStringLiteral("-")})).contains(squeezed(title)))
            << title.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, result.documents);
}

// The contents entries the editor fills agree with the package's pages.
TEST_F(VolumePackageTest, ContentsEntriesCountPagesAsThePackagePrints)
{
    VolumeTree tree;
    QString error;
    ASSERT_TRUE(tree.read(connection, QStringLiteral("施工单位"), &error)) << error.toStdString();
    // An empty selection is passed. The volumes returned are walked in order against the index
    // rows below.
    const QList<VolumeTree::Volume> volumes = tree.volumes({});
    ASSERT_FALSE(volumes.isEmpty());
    const VolumePackageRequest r = request();
    ASSERT_TRUE(writeVolumePackage(connection, r).written);
    const QString html = QString::fromUtf8(test::readAll(QDir(r.folder).filePath(QStringLiteral("index.html"))));
    const QList<IndexRow> rows = indexRows(html);

    qsizetype next = 0;
    for (const VolumeTree::Volume &volume : volumes) {
        QStringList failures;
        const QList<VolumeContents::Entry> entries = volumeContentsEntries(connection, volume.nodes, &failures);
        EXPECT_TRUE(failures.isEmpty());
        ASSERT_EQ(entries.size(), volume.nodes.size());
        for (const VolumeContents::Entry &e : entries) {
            ASSERT_LT(next, rows.size());
            const IndexRow &row = rows.at(next++);
            EXPECT_EQ(e.title, unescaped(row.title));
            // A row without "#page=" counts as page 0, which must match an entry whose firstPage
            // is 0.
            const int page = row.href.contains(QStringLiteral("#page=")) ? row.href.section(QStringLiteral("#page="), 1).toInt() : 0;
            EXPECT_EQ(e.firstPage, page) << e.title.toStdString();
        }
    }
    EXPECT_EQ(next, rows.size());
}

TEST_F(VolumePackageTest, DamagedTableIsNamedAndTheRestGoesIn)
{
    const QString damaged = QStringLiteral("工程开工报审表");
    // Replaces this table's stored data with bytes that cannot be read as a table, leaving every
    // other document intact.
    ASSERT_TRUE(connection.exec(QStringLiteral("update D_DataResources set OLE = :ole where ID = :id"),
                                {{"ole", QByteArray("XLZ\x01garbage that is no table", 26)}, {"id", idOf(damaged)}}));
    const VolumePackageRequest r = request();
    const VolumePackageResult result = writeVolumePackage(connection, r);
    ASSERT_TRUE(result.written) << result.error.toStdString();
    ASSERT_EQ(result.failures.size(), 1);
    // The failure must start with the document's title and ": ", so the message names what was
    // left out.
    EXPECT_TRUE(result.failures.first().startsWith(damaged + QStringLiteral(": "))) << result.failures.first().toStdString();
    const QList<IndexRow> rows = indexRows(QString::fromUtf8(test::readAll(QDir(r.folder).filePath(QStringLiteral("index.html")))));
    int missing = 0;
    for (const IndexRow &row : rows) {
        if (row.title == damaged) {
            EXPECT_EQ(row.remark, QStringLiteral("缺失"));
            EXPECT_TRUE(row.href.isEmpty());
            ++missing;
        }
    }
    EXPECT_EQ(missing, 1);
    // The other documents still go in; only the damaged one is lost from the ten or more seen in
    // the full package.
    EXPECT_GE(result.documents, 9);
}

TEST_F(VolumePackageTest, NothingToListAndNoDocumentForTheParty)
{
    // An empty folder selected.
    VolumePackageRequest r = request();
    // A folder with nothing listable under it. The writer refuses with a message instead of
    // writing an empty package.
    r.selectedIds = {idOf(QStringLiteral("施工物资资料"))};
    VolumePackageResult result = writeVolumePackage(connection, r);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, QStringLiteral("所选节点中没有可列入目录的资料。"));

    // No node marked for the archive.
    ASSERT_TRUE(connection.exec(QStringLiteral("update D_TreeStandard set danganguan_zj = '      '")));
    result = writeVolumePackage(connection, request(QStringLiteral("档案馆")));
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, QStringLiteral("没有参与该单位组卷的资料。"));

    // A missing form, and a form without 结尾: refused before anything is written.
    r = request();
    r.contentsForm = dir.file(QStringLiteral("没有.cll"));
    result = writeVolumePackage(connection, r);
    // Only the prefix is compared, because the rest of the message is the missing file's path.
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("没有找到文件:"))) << result.error.toStdString();
    cell::TCell form;
    ASSERT_GT(form.OpenFile(kForm), 0);
    // Clears the note at A22, the 结尾 definition of the installed form, then saves the result as a
    // separate form file.
    form.SetCellNote(1, 22, 0, QString());
    r.contentsForm = dir.file(QStringLiteral("坏目录.cll"));
    ASSERT_GT(form.SaveFile(r.contentsForm), 0);
    result = writeVolumePackage(connection, r);
    EXPECT_EQ(result.error, QStringLiteral("目录表格式不正确,缺少单元格定义:结尾"));
    // The 交付 folder was never created, showing the form is checked before anything touches the
    // disk.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("交付"))));
}

// A selected node listed with its ancestor goes in once; a selected table is a volume itself.
TEST_F(VolumePackageTest, SelectedNodesMakeTheVolumes)
{
    const int folder = idOf(QStringLiteral("施工质量验收记录"));
    const int inside = idOf(QStringLiteral("3层顶板模板安装检验批"));
    const int table = idOf(QStringLiteral("3层顶板钢筋绑扎技术交底"));
    VolumeTree tree;
    QString error;
    ASSERT_TRUE(tree.read(connection, QStringLiteral("全部"), &error));
    // The folder appears twice and also contains the second node. The writer must produce one
    // volume for the folder, holding that node once, and one volume that is the table alone.
    const QList<VolumeTree::Volume> volumes = tree.volumes({folder, inside, table, folder});
    ASSERT_EQ(volumes.size(), 2);
    EXPECT_EQ(volumes.at(0).name, QStringLiteral("施工质量验收记录"));
    EXPECT_EQ(volumes.at(0).nodes.count(inside), 1);
    EXPECT_EQ(volumes.at(1).nodes, QList<int>{table});
}

TEST_F(VolumePackageTest, StopOrWriteFailureReplacesNothing)
{
    VolumePackageRequest r = request();
    // Puts an old package in place first, so each failing run can be checked to leave it
    // untouched.
    ASSERT_TRUE(QDir().mkpath(r.folder));
    const QString old = QDir(r.folder).filePath(QStringLiteral("旧的.txt"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old package");
    }
    // The old file must survive, and nothing else, such as a temporary or half-written folder, may
    // appear beside the package folder.
    const auto untouched = [&] {
        EXPECT_TRUE(QFileInfo::exists(old));
        EXPECT_EQ(QDir(dir.file(QStringLiteral("交付"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("2026-12-13组卷")});
    };

    // Stopped at the third document.
    VolumePackageRequest stopped = r;
    // Returns false once the index reaches 3, which stops the run; the result must be marked
    // stopped and not written.
    stopped.progress = [](int index, int, const QString &) { return index < 3; };
    VolumePackageResult result = writeVolumePackage(connection, stopped);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.written);
    untouched();

    // The project copy cannot be written (a full disk).
    VolumePackageRequest full = r;
    // Simulates a full disk with a reason. The error must name both the target folder and that
    // reason.
    full.copyProject = [](const QString &, QString *why) {
        *why = QStringLiteral("磁盘已满");
        return false;
    };
    result = writeVolumePackage(connection, full);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.error.contains(QDir::toNativeSeparators(r.folder))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("磁盘已满")));
    untouched();

    // A folder that cannot be made: its parent is a file.
    VolumePackageRequest blocked = r;
    const QString notFolder = dir.write(QStringLiteral("不是文件夹"), "a file");
    // The parent path is a regular file, so the folder cannot be created; that file's content must
    // be left unchanged.
    blocked.folder = notFolder + QStringLiteral("/组卷");
    result = writeVolumePackage(connection, blocked);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.error.contains(QDir::toNativeSeparators(notFolder))) << result.error.toStdString();
    EXPECT_EQ(test::readAll(notFolder), QByteArray("a file"));

    // No folder named at all: never the current folder.
    blocked.folder = QString();
    // An empty folder must be refused outright rather than resolved against the current working
    // directory.
    result = writeVolumePackage(connection, blocked);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.error.contains(QStringLiteral("没有指定组卷文件夹"))) << result.error.toStdString();

    // A folder that cannot be written (root writes anywhere).
    if (geteuid() != 0) {
        const QString parent = dir.file(QStringLiteral("交付"));
        // Removes write permission from 交付, so the package folder cannot be replaced there. It is
        // restored straight after the call, before any expectation, so the temporary folder can
        // still be removed.
        ASSERT_TRUE(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        result = writeVolumePackage(connection, r);
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.error.contains(QDir::toNativeSeparators(parent))) << result.error.toStdString();
        untouched();
    }

    // Written at last: the old folder is gone, the new one in its place.
    result = writeVolumePackage(connection, r);
    ASSERT_TRUE(result.written) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(QDir(r.folder).filePath(QStringLiteral("index.html"))));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("交付"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2026-12-13组卷")});
}

// Linked files in a volume: a picture prints on a page of its own, another file is attached and
// listed without a page, a picture kept outside the project that is gone is named.
TEST_F(VolumePackageTest, PicturesPrintAndOtherFilesAreAttached)
{
    const int folder = idOf(QStringLiteral("施工记录"));
    // An 800 by 400 landscape picture, encoded as PNG in memory and stored as the first link's
    // bytes.
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    struct Link {
        int id;
        QString name, postfix, outside;
        QByteArray bytes;
    };
    const QList<Link> links{
        {-9001, QStringLiteral("现场照片"), QStringLiteral(".PNG"), QString(), png},
        {-9002, QStringLiteral("检测报告: 原件"), QStringLiteral(".DOC"), QString(), QByteArray("report bytes")},
        {-9003, QStringLiteral("丢失的照片"), QStringLiteral(".JPG"), dir.file(QStringLiteral("没有这张.jpg")), QByteArray()},
        // A stored extension that would be a path, and a file outside that is no picture.
        {-9004, QStringLiteral("路径"), QStringLiteral("/../../逃出"), QString(), QByteArray("escape bytes")},
        {-9005, QStringLiteral("外部文件"), QStringLiteral(".TXT"), dir.write(QStringLiteral("秘密.txt"), "secret"),
         QByteArray()},
    };
    // ++sort gives SortNo 101 to 105 in list order. This fixes the tree order in which the two
    // failures are expected below.
    int sort = 100;
    for (const Link &l : links) {
        // Each row takes the folder's ID as UID and the folder's PJID. A marked shigong_zj value
        // makes it part of the contractor request written below.
        ASSERT_TRUE(connection.exec(
            QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, ModelID, ishide, "
                           "shigong_zj) select :id, ID, 6, :sort, :name, PJID, 0, 0, '●    ' from D_TreeStandard "
                           "where ID = :folder"),
            {{"id", l.id}, {"sort", ++sort}, {"name", l.name}, {"folder", folder}}))
            << connection.lastError().toStdString();
        // Stored links keep their bytes in OLE with an empty FileName; the two outside links have
        // no bytes and name a file path instead.
        ASSERT_TRUE(connection.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE, FileName) "
                                                   "values (:id, :postfix, 6, :ole, :file)"),
                                    {{"id", l.id}, {"postfix", l.postfix}, {"ole", l.bytes}, {"file", l.outside}}))
            << connection.lastError().toStdString();
    }
    const VolumePackageRequest r = request();
    const VolumePackageResult result = writeVolumePackage(connection, r);
    ASSERT_TRUE(result.written) << result.error.toStdString();
    // Named in tree order.
    const QStringList failures = result.failures;
    // Exactly two failures: the picture whose outside file is gone, and the outside file that is
    // no picture. The path-like extension still goes in.
    ASSERT_EQ(failures.size(), 2) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures.at(0).startsWith(QStringLiteral("丢失的照片: 没有找到文件:"))) << failures.at(0).toStdString();
    EXPECT_TRUE(failures.at(1).startsWith(QStringLiteral("外部文件: "))) << failures.at(1).toStdString();

    const QDir package(r.folder);
    const QList<IndexRow> rows = indexRows(QString::fromUtf8(test::readAll(package.filePath(QStringLiteral("index.html")))));
    QHash<QString, IndexRow> byTitle;
    for (const IndexRow &row : rows)
        byTitle.insert(unescaped(row.title), row);
    const IndexRow photo = byTitle.value(QStringLiteral("现场照片"));
    ASSERT_TRUE(photo.href.contains(QStringLiteral("#page="))) << photo.href.toStdString();
    const QString volumePdf = package.filePath(QUrl::fromPercentEncoding(photo.href.section(u'#', 0, 0).toUtf8()));
    // The picture's page is the last of its volume, turned to its landscape shape.
    EXPECT_EQ(photo.href.section(QStringLiteral("#page="), 1).toInt(), pdfPages(volumePdf));
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(pdfPages(volumePdf)),
                                                  QStringLiteral("-l"), QString::number(pdfPages(volumePdf)), volumePdf})
                    .contains(QStringLiteral("842 x 595 pts (A4)")));

    const IndexRow report = byTitle.value(QStringLiteral("检测报告: 原件"));
    EXPECT_EQ(report.remark, QStringLiteral("附件"));
    EXPECT_EQ(test::readAll(package.filePath(QUrl::fromPercentEncoding(report.href.toUtf8()))), QByteArray("report bytes"));
    // The colon in the title is written as "_" in the file name, inside a folder whose name ends
    // with "-附件".
    EXPECT_TRUE(QUrl::fromPercentEncoding(report.href.toUtf8()).endsWith(QStringLiteral("-附件/检测报告_ 原件.DOC")))
        << report.href.toStdString();
    EXPECT_EQ(byTitle.value(QStringLiteral("丢失的照片")).remark, QStringLiteral("缺失"));
    EXPECT_EQ(byTitle.value(QStringLiteral("外部文件")).remark, QStringLiteral("缺失"));
    const QString escaped = QUrl::fromPercentEncoding(byTitle.value(QStringLiteral("路径")).href.toUtf8());
    // The stored extension "/../../逃出" is not used as a path. The file is named only "路径" inside
    // the attachments folder and holds the stored bytes.
    EXPECT_TRUE(escaped.endsWith(QStringLiteral("-附件/路径"))) << escaped.toStdString();
    EXPECT_EQ(test::readAll(package.filePath(escaped)), QByteArray("escape bytes"));
    // The volume's contents lists the attachment with its remark.
    const QString contents = squeezed(tool(QStringLiteral("pdftotext"), {volumePdf.chopped(4) + QStringLiteral("-卷内目录.pdf"),
                                                                         QStringLiteral("-")}));
    // Compared squeezed, so the title "检测报告: 原件" is looked for as "检测报告:原件".
    EXPECT_TRUE(contents.contains(QStringLiteral("检测报告:原件"))) << contents.toStdString();
    EXPECT_TRUE(contents.contains(QStringLiteral("附件")));
}
