// Every installed form keeps its pages through Excel: exported and printed by another program
// (LibreOffice, where installed), and exported and imported back.
#include "../../tools/mkdata/FormSource.h"

#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/render/CellExport.h"
#include "cell/render/PagePlan.h"
#include "output/SheetXlsxExport.h"
#include "output/WorkbookReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace lumora;
using lumora::test::TempDir;

namespace {

// Converts to std::string so QString values can be streamed into gtest failure messages.
std::string s(const QString &t) { return t.toStdString(); }

// One installed form: its file's base name, used to label failures and output files, and the
// workbook built from its source.
struct Form {
    QString name;
    cell::Book book;
};

// The installed forms, built from their sources as the installer builds them.
QList<Form> installedForms()
{
    QList<Form> forms;
    // The data root comes from the test data directory the build passes in. The three folders are
    // read in this order, each sorted by name, so the list order is the same on every run.
    const QString data = QStringLiteral(LUMORA_TEST_DATA_DIR "/../../data");
    for (const QString &folder : {QStringLiteral("forms"), QStringLiteral("support-forms"),
                                  QStringLiteral("logbook/forms")}) {
        const QDir dir(data + u'/' + folder);
        for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.form")}, QDir::Files,
                                                       QDir::Name)) {
            mkdata::FormSource source;
            QString error;
            cell::TCell c;
            // Parsing and building short-circuit, so a form that fails to parse is never built. A
            // failing form is reported through ADD_FAILURE and skipped, so the rest still load and
            // the test still fails.
            if (!mkdata::parseFormSource(file.filePath(), &source, &error)
                || !mkdata::buildForm(source, c, &error)) {
                ADD_FAILURE() << s(file.fileName()) << ": " << s(error);
                continue;
            }
            // completeBaseName keeps inner dots: "a.b.form" becomes "a.b".
            forms.append({file.completeBaseName(), c.book()});
        }
    }
    return forms;
}

// Expected page count of a whole book: the sum over every sheet of the pages its own PagePlan lays
// out. For example, sheets of 2 and 3 pages give 5.
int pageTotal(const cell::Book &book)
{
    int pages = 0;
    for (int i = 0; i < book.sheetCount(); ++i)
        pages += cell::PagePlan::build(book, i).pageCount();
    return pages;
}

// Pages of a PDF by poppler's pdfinfo, -1 when it cannot tell.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // A pdfinfo run that has not finished within 60 seconds counts as unknown.
    if (!p.waitForFinished(60000))
        return -1;
    // Static, so the pattern is compiled once. It takes the digits after "Pages:", and output with
    // no such line yields -1.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(XlsxPages, EveryFormExportedAndImportedBackKeepsItsPages)
{
    TempDir dir;
    const QList<Form> forms = installedForms();
    // A floor on the count keeps the loop from passing with few or no forms found.
    ASSERT_GE(forms.size(), 40);
    for (const Form &form : forms) {
        const QString xlsx = dir.file(form.name + QStringLiteral(".xlsx"));
        QString error;
        ASSERT_TRUE(SheetXlsxExport::write(form.book, xlsx, &error)) << s(error);
        cell::TCell back;
        // The workbook is read back into a fresh cell, so nothing carries over from the source
        // book.
        ASSERT_TRUE(WorkbookReader::read(xlsx, back, &error)) << s(form.name) << s(error);
        ASSERT_EQ(back.book().sheetCount(), form.book.sheetCount()) << s(form.name);
        for (int i = 0; i < form.book.sheetCount(); ++i) {
            const cell::PrintSetup &a = form.book.sheet(i)->print();
            const cell::PrintSetup &b = back.book().sheet(i)->print();
            // The four paper fields are compared as one array, so a failure shows them side by
            // side.
            EXPECT_EQ((std::array<int, 4>{b.paper, b.paperWidth, b.paperHeight, b.orientation}),
                      (std::array<int, 4>{a.paper, a.paperWidth, a.paperHeight, a.orientation}))
                << s(form.name);
            // Each margin may differ by up to 5 units after the round trip, while header and
            // footer text must match exactly.
            for (int side = 0; side < 4; ++side)
                EXPECT_NEAR(b.margins[side], a.margins[side], 5) << s(form.name) << " side " << side;
            EXPECT_EQ(b.footer, a.footer) << s(form.name);
            EXPECT_EQ(b.header, a.header) << s(form.name);
            // Both books are paginated by the same PagePlan, so a difference in pages comes from
            // what was read back. The read-back scale is printed to help explain a mismatch.
            const cell::PagePlan ours = cell::PagePlan::build(form.book, i);
            const cell::PagePlan theirs = cell::PagePlan::build(back.book(), i);
            EXPECT_EQ(theirs.pages, ours.pages) << s(form.name) << " sheet " << i
                                                << " scale " << b.scale;
        }
    }
}

// Another spreadsheet program prints our workbook on as many pages as our own PDF has.
TEST(XlsxPages, LibreOfficePrintsEveryExportedFormOnOurPages)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    TempDir dir;
    // LibreOffice names each PDF after its workbook, so its output goes to a separate "lo" folder
    // and cannot overwrite our own f%1.pdf files.
    QDir().mkpath(dir.file(QStringLiteral("lo")));
    const QList<Form> forms = installedForms();
    QStringList workbooks;
    for (int i = 0; i < forms.size(); ++i) {
        // Files are named by index, and the same index ties each xlsx, our PDF and LibreOffice's
        // PDF to forms.at(i).
        const QString xlsx = dir.file(QStringLiteral("f%1.xlsx").arg(i));
        QString error;
        ASSERT_TRUE(SheetXlsxExport::write(forms.at(i).book, xlsx, &error)) << s(error);
        ASSERT_TRUE(cell::exportBookToPdf(forms.at(i).book, dir.file(QStringLiteral("f%1.pdf").arg(i)),
                                          -1, &error))
            << s(error);
        workbooks << xlsx;
    }
    // One run for all, with a profile of its own so a running office is not disturbed.
    QProcess p;
    p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.file(QStringLiteral("profile")),
                                 QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                 QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                 dir.file(QStringLiteral("lo"))}
                         + workbooks);
    // One conversion run covers every workbook, so the wait allows up to ten minutes.
    ASSERT_TRUE(p.waitForFinished(600000));
    for (int i = 0; i < forms.size(); ++i) {
        const int ours = pdfPages(dir.file(QStringLiteral("f%1.pdf").arg(i)));
        const int theirs = pdfPages(dir.file(QStringLiteral("lo/f%1.pdf").arg(i)));
        // Our PDF must match our own page plan, and LibreOffice's must match ours. A -1 from
        // pdfinfo for our PDF fails the first check, since pageTotal is never negative.
        EXPECT_EQ(ours, pageTotal(forms.at(i).book)) << s(forms.at(i).name);
        EXPECT_EQ(theirs, ours) << s(forms.at(i).name);
    }
}
