// The print dialog "打印表格" end to end, offscreen with real windows and the message recorder
// answering: overlays printed to PDF and read back with the PDF tools, the scheme file, the
// page-list messages, and the table left exactly as it was.
#include "OverlayForm.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "output/ui/TFRprintf.h"
#include "platform/MessageRecorder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace lumora;
using lumora::test::TempDir;
using lumora::test::buildFilledLotForm;

namespace {

// Runs an external program and waits up to 60 seconds. It returns false on a timeout, a crash or a
// nonzero exit code, and in that case leaves *out untouched. Standard output is read only after a
// clean finish.
bool tool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// The result of tool is ignored here. If pdftotext fails, out stays empty and the text is empty,
// so the callers' contains() checks fail instead of the test crashing. "-layout" keeps columns
// apart, and "-" sends the text to standard output.
QString pdfText(const QString &pdf)
{
    QByteArray out;
    tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &out);
    return QString::fromUtf8(out);
}

// Page 1 of a PDF at `dpi` as a grey picture.
QImage pdfPage(const QString &pdf, int dpi, const QString &prefix)
{
    // "-f 1 -l 1" renders only the first page. pdftoppm names its output file after the prefix
    // plus a page suffix.
    if (!tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                           QStringLiteral("-gray"), QStringLiteral("-f"),
                                           QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("1"), QStringLiteral("-png"), pdf,
                                           prefix}))
        return {};
    // The page suffix may or may not come zero-padded, so both spellings of the first page's file
    // are tried.
    for (const QString &name : {prefix + QStringLiteral("-1.png"), prefix + QStringLiteral("-01.png")})
        if (QFile::exists(name))
            return QImage(name);
    // A null image here means either the tool failed or no file appeared; callers assert on isNull
    // before comparing pixels.
    return {};
}

// Each test gets a fresh temporary directory, a recorder that answers every message and file
// question, the filled lot form in a shown view, and the dialog aimed at the PDF printer.
class PrintDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The form is built before the view exists, so the view opens on the finished table.
        buildFilledLotForm(mCell);
        mView = std::make_unique<cell::CellView>(&mCell);
        mView->resize(800, 600);
        mView->show();
        mDialog = std::make_unique<TFRprintf>();
        // The dialog asks for the table through this callback each time it needs it, and the
        // callback captures the fixture through this.
        mDialog->tableSource = [this] { return mView.get(); };
        mDialog->userDirectory = mDir.path();
        mDialog->setPrinter(TFRprintf::pdfPrinterName());
        // The snapshot is taken after the view and dialog exist, so expectTableUnchanged compares
        // against the table as setup left it.
        mBefore = mCell.SaveToBuffer();
    }

    // Queues the path as the answer to the dialog's next file question. On failure the recorded
    // messages are shown. The path is returned even when printing failed, and later reads of it
    // then fail.
    QString printToPdf(const QString &name)
    {
        const QString file = mDir.file(name);
        mMessages.answerFile(file);
        EXPECT_TRUE(mDialog->print()) << mMessages.texts().join(u'\n').toStdString();
        return file;
    }

    // Printing must not change saved bytes, set the modified flag, leave an undo step or switch
    // the current sheet away from the first.
    void expectTableUnchanged()
    {
        EXPECT_EQ(mCell.SaveToBuffer(), mBefore);
        EXPECT_FALSE(mCell.IsModified());
        EXPECT_FALSE(mCell.CanUndo());
        EXPECT_EQ(mCell.GetCurSheet(), 0);
    }

    // Only these two tools are looked for on the search path; tests that use them skip when either
    // is absent.
    bool havePdfTools() const
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
    }

    TempDir mDir;
    MessageRecorder mMessages;
    // Holds a pointer to mMessages and is declared after it, so it is built after the recorder and
    // destroyed before it.
    ScopedMessageService mService{&mMessages};
    cell::TCell mCell;
    // Declared after mCell, so the view, which holds a pointer to the table, is destroyed first.
    std::unique_ptr<cell::CellView> mView;
    // Declared after mView, so the dialog, whose tableSource returns the view, is destroyed while
    // the view still exists.
    std::unique_ptr<TFRprintf> mDialog;
    QByteArray mBefore;
};

} // namespace

TEST_F(PrintDialog, OffersThePdfPrinterLastAndTheFifthModeWhenTheTableHasFlags)
{
    // The PDF printer is always offered as the last entry of the printer list.
    EXPECT_EQ(mDialog->printerNames().last(), QStringLiteral("打印到PDF文件"));
    mDialog->showForTable();
    EXPECT_EQ(mDialog->mode(), TFRprintf::PrintAll);
    EXPECT_TRUE(mDialog->canPrint());
    mDialog->hide();

    // One print-hide flag on a single cell is enough to make showForTable open in StoredFlags mode
    // instead of PrintAll.
    mCell.SetCellPrintHide(3, 4, 0, true);
    mDialog->showForTable();
    EXPECT_EQ(mDialog->mode(), TFRprintf::StoredFlags);
    mDialog->hide();
}

TEST_F(PrintDialog, UserContentOverlayPrintsOnlyTheValuesWhereTheFormHasThem)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    mDialog->setMode(TFRprintf::PrintAll);
    // The whole form is printed first; its picture is the reference that the overlay's ink must
    // fall on.
    const QString all = printToPdf(QStringLiteral("all.pdf"));
    mDialog->setMode(TFRprintf::UserContent);
    const QString overlay = printToPdf(QStringLiteral("overlay.pdf"));
    expectTableUnchanged();

    const QString text = pdfText(overlay);
    // The filled-in values must appear in the overlay's text.
    for (const QString &v : {QStringLiteral("三层墙柱"), QStringLiteral("符合要求"),
                             QStringLiteral("-2")})
        EXPECT_TRUE(text.contains(v)) << v.toStdString() << "\n" << text.toStdString();
    // The form's labels, headings and the printed tolerance must not appear in the overlay.
    for (const QString &label : {QStringLiteral("验收部位"), QStringLiteral("检查项目"),
                                 QStringLiteral("实测值"), QStringLiteral("模板安装"),
                                 QStringLiteral("5mm")})
        EXPECT_FALSE(text.contains(label)) << label.toStdString();
    // Checks that the labels really are in the full print, so their absence from the overlay is
    // not caused by pdftotext producing nothing.
    EXPECT_TRUE(pdfText(all).contains(QStringLiteral("验收部位")));

    // Every inked pixel of the overlay lands on ink of the whole form (2 px allowed), so the
    // values fall into the pre-printed boxes.
    const QImage a = pdfPage(all, 300, mDir.file(QStringLiteral("a")));
    const QImage o = pdfPage(overlay, 300, mDir.file(QStringLiteral("o")));
    ASSERT_FALSE(a.isNull());
    // Pixels are compared by position, so both pages must render to exactly the same size.
    ASSERT_EQ(a.size(), o.size());
    // A grey level below 128 counts as ink; anti-aliased edges lighter than that are ignored on
    // both pages.
    auto dark = [](const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    int inked = 0, stray = 0;
    for (int y = 0; y < o.height(); ++y)
        for (int x = 0; x < o.width(); ++x) {
            if (!dark(o, x, y))
                continue;
            ++inked;
            bool near = false;
            // Searches the 5x5 window around the pixel and stops at the first dark neighbour. The
            // bounds test keeps pixel() inside the picture at the page edges.
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && yy >= 0 && xx < a.width() && yy < a.height()
                        && dark(a, xx, yy);
                }
            stray += near ? 0 : 1;
        }
    // At least 500 inked pixels are required, so a blank overlay cannot pass with zero stray
    // pixels.
    EXPECT_GT(inked, 500);
    EXPECT_EQ(stray, 0);
}

TEST_F(PrintDialog, SchemeSavedLoadedAndPrintedGivesTheSameCells)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    mView->setSelection(cell::CellRange{3, 4, 5, 4});   // the three measured values "3 4 2"
    const QString scheme = mDir.file(QStringLiteral("实测值.prn"));
    mMessages.answerFile(scheme);
    // Saves the selected cells as a scheme, using the queued file name, and switches the dialog to
    // Selection mode.
    ASSERT_TRUE(mDialog->saveScheme());
    EXPECT_EQ(mDialog->mode(), TFRprintf::Selection);
    // One "col;row" line per cell, CRLF-terminated. CellRange{3,4,5,4} spans columns 3 to 5 on row
    // 4, giving 3;4, 4;4 and 5;4 in that order.
    EXPECT_EQ(test::readAll(scheme), QByteArray("3;4\r\n4;4\r\n5;4\r\n"));

    // The mode is moved away first, so reading Scheme afterwards proves that loadScheme set it.
    mDialog->setMode(TFRprintf::PrintAll);
    mMessages.answerFile(scheme);
    ASSERT_TRUE(mDialog->loadScheme());
    EXPECT_EQ(mDialog->mode(), TFRprintf::Scheme);
    EXPECT_EQ(mDialog->schemeCells(), (QList<QPoint>{{3, 4}, {4, 4}, {5, 4}}));
    // A click in the table after loading changes nothing of what prints.
    mView->setSelection(cell::CellRange{2, 2, 2, 2});
    const QString pdf = printToPdf(QStringLiteral("scheme.pdf"));
    // simplified() collapses the layout spacing, so the three values read as "3 4 2".
    const QString text = pdfText(pdf).simplified();
    EXPECT_EQ(text, QStringLiteral("3 4 2")) << text.toStdString();
    expectTableUnchanged();

    // Cancelling the scheme dialog stops printing until another mode is chosen.
    mMessages.answerFiles({});
    EXPECT_FALSE(mDialog->loadScheme());
    EXPECT_FALSE(mDialog->canPrint());
    mDialog->setMode(TFRprintf::PrintAll);
    EXPECT_TRUE(mDialog->canPrint());

    // A scheme with lines that do not fit says so once and prints the rest.
    const QString rough = mDir.write(QStringLiteral("rough.prn"), "3;4\nx;y\n99;1\n");
    mMessages.answerFile(rough);
    ASSERT_TRUE(mDialog->loadScheme());
    EXPECT_EQ(mMessages.last().text,
              QStringLiteral("方案中有2行无法识别或超出表格范围,已忽略。"));
}

TEST_F(PrintDialog, PageListsPrintTheirSheetsAndRefuseBadText)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    struct Case {
        QString pages;
        // Any positive count is the page count pdfinfo must report.
        int expectedPages;      // 0: refused with `message`
        QString message;
    };
    const QList<Case> cases = {
        {QStringLiteral("1,2"), 2, {}},
        {QStringLiteral("2,1，2"), 3, {}},
        {QStringLiteral("1-999999999"), 2, {}},
        {QStringLiteral("0"), 0, QStringLiteral("指定表页不正确:“0”。请输入如 1,3,5-7 的表页号。")},
        {QStringLiteral("1,x"), 0, QStringLiteral("指定表页不正确:“1,x”。请输入如 1,3,5-7 的表页号。")},
        {QStringLiteral("2-1"), 0, QStringLiteral("没有要打印的表页。")},
        {QStringLiteral("5"), 0, QStringLiteral("没有要打印的表页。")},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Messages are cleared after setRange, so only what print() reports is checked.
        mDialog->setRange(TFRprintf::ListedSheets, c.pages);
        mMessages.clear();
        // Each case gets its own file name, so a refused case can be checked for leaving no file.
        const QString file = mDir.file(QStringLiteral("p%1.pdf").arg(++n));
        if (c.expectedPages == 0) {
            EXPECT_FALSE(mDialog->print()) << c.pages.toStdString();
            EXPECT_EQ(mMessages.last().text, c.message) << c.pages.toStdString();
            // No file answer is queued for refused cases, and no file may appear.
            EXPECT_FALSE(QFile::exists(file));
            continue;
        }
        mMessages.answerFile(file);
        ASSERT_TRUE(mDialog->print()) << c.pages.toStdString();
        QByteArray info;
        ASSERT_TRUE(tool(QStringLiteral("pdfinfo"), {file}, &info));
        // pdfinfo pads its "Pages:" label with spaces up to the value column.
        EXPECT_TRUE(info.contains(QByteArray("Pages:           ") + QByteArray::number(c.expectedPages)))
            << c.pages.toStdString() << info.toStdString();
    }
    expectTableUnchanged();
}

TEST_F(PrintDialog, PreviewShowsTheJobAndPrintClosesIt)
{
    mDialog->setMode(TFRprintf::UserContent);
    ASSERT_TRUE(mDialog->preview());
    // A QPointer reads null once the window is deleted, so later checks are safe whether the
    // preview is hidden or destroyed.
    QPointer<QPrintPreviewDialog> preview = mDialog->previewWindow();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("打印预览"));
    EXPECT_TRUE(preview->isVisible());
    // Exactly the job "打印" would print: a listed range shows its sheets in the order listed,
    // repeats included, from the first.
    mDialog->setRange(TFRprintf::ListedSheets, QStringLiteral("2,1，2"));
    // The pointer is fetched again after the second preview, since previewWindow may now return a
    // different window.
    ASSERT_TRUE(mDialog->preview());
    preview = mDialog->previewWindow();
    ASSERT_TRUE(preview);
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    ASSERT_TRUE(pages);
    // "2,1，2" gives three pages, the same count printing gives, and the preview opens on the
    // first.
    EXPECT_EQ(pages->pageCount(), 3);
    EXPECT_EQ(pages->currentPage(), 1);
    mMessages.answerFile(mDir.file(QStringLiteral("after-preview.pdf")));
    ASSERT_TRUE(mDialog->print());
    // After printing, the preview must be either gone or hidden.
    EXPECT_TRUE(!preview || !preview->isVisible());
    expectTableUnchanged();
}
