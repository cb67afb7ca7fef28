// The long runs over a whole project on worker threads: the check, the PDF of every table and
// the batch print give the same findings, pages and text with any number of workers as they
// do on one thread, on a project of real forms with damaged tables among them.
#include "cell/TCell.h"
#include "cell/render/PrintOutput.h"
#include "output/BatchPrinter.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectCheck.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"
#include "tree/ProjectPdfExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

using namespace lumora;

namespace {

// The staged sample project (real forms, pictures among them), each table stored four times
// (copies in the same folders), and damage spread through it: a stream that does not
// inflate, a document that does not load, an empty value and a document without a node.
// Fills `tables` with the IDs and names of the tables in the order the check walks them.
QString makeProject(const test::TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("样本.PST"));
    const QString sample = QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST");
    if (!QFile::copy(sample, path))
        return {};
    db::Connection c;
    if (!c.open(path, db::kDatabasePassword))
        return {};
    for (int copy = 1; copy <= 3; ++copy) {
        const db::Bindings shift{{"d", -100000 * copy}};
        const bool ok =
            c.exec(QStringLiteral("create temp table t as select * from D_TreeStandard where ID > -100000 "
                                  "and ID in (select ID from D_DataResources where OLE is not null)")) &&
            c.exec(QStringLiteral("update temp.t set ID = ID + :d, SortNo = SortNo + 1000"), shift) &&
            c.exec(QStringLiteral("insert into D_TreeStandard select * from temp.t")) &&
            c.exec(QStringLiteral("drop table temp.t")) &&
            c.exec(QStringLiteral("create temp table d as select * from D_DataResources where ID > -100000 "
                                  "and OLE is not null")) &&
            c.exec(QStringLiteral("update temp.d set ID = ID + :d"), shift) &&
            c.exec(QStringLiteral("insert into D_DataResources select * from temp.d")) &&
            c.exec(QStringLiteral("drop table temp.d"));
        if (!ok) {
            ADD_FAILURE() << c.lastError().toStdString();
            return {};
        }
    }
    // Damage at a few places of the walk: the third, the middle and the last table by ID.
    QList<int> ids;
    {
        db::Statement q = c.prepare(QStringLiteral("select ID from D_DataResources where OLE is not null "
                                                   "and oletype = 6 order by ID desc"));
        while (q.next())
            ids << int(q.integer(0));
    }
    if (ids.size() < 20) {
        ADD_FAILURE() << "too few tables in the sample project: " << ids.size();
        return {};
    }
    const auto store = [&](int id, const QByteArray &ole) {
        EXPECT_TRUE(c.exec(QStringLiteral("update D_DataResources set OLE = :o where ID = :id"),
                           {{QStringLiteral("o"), ole}, {QStringLiteral("id"), id}}))
            << c.lastError().toStdString();
    };
    store(ids.at(2), QByteArray("XUZ\x16", 4) + QByteArray(300, 'x'));
    store(ids.at(ids.size() / 2), TStreamZip::CompressStream(QByteArray("not a table ").repeated(50)));
    store(ids.last(), QByteArray());
    EXPECT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, oletype, OLE) values (-999999, 6, :o)"),
                       {{QStringLiteral("o"), TStreamZip::CompressStream(QByteArray("orphan"))}}));
    return path;
}

bool loads(int, int, const QByteArray &document, QString *error)
{
    cell::TCell table;
    if (table.ReadFromBuffer(document) > 0)
        return true;
    *error = table.LastError();
    return false;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

class ParallelRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = makeProject(dir);
        ASSERT_FALSE(project.isEmpty());
    }
    test::TempDir dir;
    QString project;
};

} // namespace

TEST_F(ParallelRun, CheckFindsTheSameProblemsInTheSameOrder)
{
    QString serial;
    {
        QTextStream out(&serial);
        EXPECT_FALSE(checkProjectFile(project, out, loads, db::kDatabasePassword, 0));
    }
    // Every kind of damage is there, so the order of the findings is tested.
    EXPECT_TRUE(serial.contains(QStringLiteral("问题: 4"))) << serial.toStdString();
    EXPECT_TRUE(serial.contains(QStringLiteral("表格文档已损坏")));
    EXPECT_TRUE(serial.contains(QStringLiteral("表格不能载入")));
    EXPECT_TRUE(serial.contains(QStringLiteral("文档没有对应的节点")));
    for (const int workers : {1, 2, 4}) {
        QString parallel;
        QTextStream out(&parallel);
        EXPECT_FALSE(checkProjectFile(project, out, loads, db::kDatabasePassword, workers));
        EXPECT_EQ(parallel, serial) << workers << " workers";
    }
}

// With workers the file's pages are checked on a connection and thread of their own beside the
// walk: a damaged page deep in the file is still the first problem named, and the report is
// the serial one line for line.
TEST_F(ParallelRun, ADamagedPageIsNamedFirstWithAnyNumberOfWorkers)
{
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 page = file.size() / 4096 * 2 / 3;
        ASSERT_TRUE(file.seek(page * 4096 + 1500));
        ASSERT_EQ(file.write(QByteArray(24, '\x5a')), 24);
    }
    QString serial;
    {
        QTextStream out(&serial);
        EXPECT_FALSE(checkProjectFile(project, out, loads, db::kDatabasePassword, 0));
    }
    const QStringList lines = serial.split(QLatin1Char('\n'));
    const qsizetype count = lines.indexOf(QRegularExpression(QStringLiteral("问题: \\d+")));
    ASSERT_GE(count, 0) << serial.toStdString();
    ASSERT_GT(lines.size(), count + 1);
    EXPECT_TRUE(lines.at(count + 1).startsWith(QStringLiteral("\t\t数据库文件已损坏: "))) << serial.toStdString();
    // Said once, not once by the page check and again in front of it.
    EXPECT_FALSE(lines.at(count + 1).contains(QStringLiteral("已损坏: 数据库文件已损坏"))) << serial.toStdString();
    for (const int workers : {1, 2, 4}) {
        QString parallel;
        QTextStream out(&parallel);
        EXPECT_FALSE(checkProjectFile(project, out, loads, db::kDatabasePassword, workers));
        EXPECT_EQ(parallel, serial) << workers << " workers";
    }
}

TEST_F(ParallelRun, PdfHasTheSamePagesTextAndWarnings)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdftotext or pdfinfo is not installed";
    const auto run = [&](int workers, QStringList *warnings) {
        const QString pdf = dir.file(QStringLiteral("全部-%1.pdf").arg(workers));
        QString error;
        EXPECT_TRUE(exportProjectToPdf(project, pdf, kAllNodes, warnings, &error, workers))
            << error.toStdString();
        return pdf;
    };
    QStringList serialWarnings;
    const QString serial = run(0, &serialWarnings);
    EXPECT_EQ(serialWarnings.size(), 3) << serialWarnings.join(u'\n').toStdString();
    const int pages = pdfPages(serial);
    EXPECT_GT(pages, 40);
    const QString text = pdfText(serial);
    for (const int workers : {2, 3}) {
        QStringList warnings;
        const QString pdf = run(workers, &warnings);
        EXPECT_EQ(warnings, serialWarnings) << workers << " workers";
        EXPECT_EQ(pdfPages(pdf), pages) << workers << " workers";
        EXPECT_TRUE(pdfText(pdf) == text) << workers << " workers";
    }
}

TEST_F(ParallelRun, BatchPrintGivesTheSameResultAndPages)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    db::Connection c;
    ASSERT_TRUE(c.open(project, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    QList<BatchPrinter::Item> items;
    {
        db::Statement q = c.prepare(QStringLiteral(
            "select t.ID, t.NodeName from D_TreeStandard t join D_DataResources d on d.ID = t.ID "
            "where d.oletype = 6 order by t.ID desc"));
        while (q.next())
            items.append({int(q.integer(0)), q.text(1), false, false});
    }
    ASSERT_GT(items.size(), 20);
    // A link, a table that cannot be fetched, and a picture that does not decode among them.
    items.insert(5, {0, QStringLiteral("链接"), true, false});
    items.insert(9, {-424242, QStringLiteral("没有的表"), false, false});
    items.insert(12, {-999999, QStringLiteral("坏图片"), false, true});
    const auto run = [&](int workers, BatchPrinter::Result *result) {
        const QString pdf = dir.file(QStringLiteral("批量-%1.pdf").arg(workers));
        cell::PrintOutput out;
        EXPECT_TRUE(out.openPdf(pdf, QStringLiteral("批量打印")));
        BatchPrinter printer;
        printer.workers = workers;
        printer.fetch = [&c](int id, QByteArray *bytes, QString *why) {
            db::Statement q = c.prepare(QStringLiteral("select OLE from D_DataResources where ID = :id"));
            q.bindInt(QStringLiteral("id"), id);
            if (!q.next()) {
                *why = QStringLiteral("没有文档。");
                return false;
            }
            *bytes = q.blob(0);
            return true;
        };
        *result = printer.run(items, out, cell::PrintJob::All, BatchPrinter::AllSheets, QString(), 1, true);
        return pdf;
    };
    BatchPrinter::Result serial;
    const QString serialPdf = run(0, &serial);
    EXPECT_EQ(serial.skipped, 1);
    EXPECT_EQ(serial.failed, 5) << serial.problems.join(u'\n').toStdString();
    EXPECT_FALSE(serial.outputFailed);
    const QString text = pdfText(serialPdf);
    for (const int workers : {1, 2, 4}) {
        BatchPrinter::Result parallel;
        const QString pdf = run(workers, &parallel);
        EXPECT_EQ(parallel.printed, serial.printed) << workers;
        EXPECT_EQ(parallel.failed, serial.failed) << workers;
        EXPECT_EQ(parallel.skipped, serial.skipped) << workers;
        EXPECT_EQ(parallel.problems, serial.problems) << workers;
        EXPECT_EQ(parallel.startPages, serial.startPages) << workers;
        EXPECT_EQ(parallel.pages, serial.pages) << workers;
        EXPECT_TRUE(pdfText(pdf) == text) << workers;
    }
}

// A stop asked for in the middle of a parallel batch print ends it with nothing written.
TEST_F(ParallelRun, StoppedBatchPrintLeavesNoFile)
{
    db::Connection c;
    ASSERT_TRUE(c.open(project, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    QList<BatchPrinter::Item> items;
    {
        db::Statement q = c.prepare(QStringLiteral("select ID from D_DataResources where oletype = 6 "
                                                   "and length(OLE) > 0 order by ID desc limit 30"));
        while (q.next())
            items.append({int(q.integer(0)), QStringLiteral("表"), false, false});
    }
    const QString pdf = dir.file(QStringLiteral("停止.pdf"));
    cell::PrintOutput out;
    ASSERT_TRUE(out.openPdf(pdf, QStringLiteral("批量打印")));
    BatchPrinter printer;
    printer.workers = 2;
    printer.fetch = [&c](int id, QByteArray *bytes, QString *) {
        db::Statement q = c.prepare(QStringLiteral("select OLE from D_DataResources where ID = :id"));
        q.bindInt(QStringLiteral("id"), id);
        *bytes = q.next() ? q.blob(0) : QByteArray();
        return true;
    };
    printer.progress = [](int index, int, const QString &) { return index < 12; };
    const BatchPrinter::Result r =
        printer.run(items, out, cell::PrintJob::All, BatchPrinter::FirstSheet, QString(), 1, true);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(QFile::exists(pdf));
}
