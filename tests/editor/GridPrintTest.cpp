// Page set-up, printing and preview go to the visible page; printing works without a printer.
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "editor/ui/TWebBrowserServe.h"
#include "media/ui/TFRPicView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QTimer>

using namespace lumora;

namespace {

// Closes the next modal dialog that opens and tells its class.
class ModalCloser
{
public:
    ModalCloser()
    {
        mTimer.setInterval(20);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                seen.append(QString::fromLatin1(dialog->metaObject()->className()));
                dialog->reject();
            }
        });
        mTimer.start();
    }
    QStringList seen;

private:
    QTimer mTimer;
};

// The page boxes of A4 in a PDF the toolkit writes, in points.
const QByteArray kPortraitA4 = QByteArrayLiteral("/MediaBox [0 0 595.000000 842.000000]");
const QByteArray kLandscapeA4 = QByteArrayLiteral("/MediaBox [0 0 842.000000 595.000000]");

bool noPrinter()
{
    return QPrinterInfo::availablePrinters().isEmpty();
}

} // namespace

// Both the tips page and the picture page are left out of printing. The ModalCloser is created
// only inside the block, so PageSetup on the page-less window runs without any dialog being closed
// automatically.
TEST(Printing, PageSetupGoesToTheVisiblePage)
{
    test::EditorFixture env;
    TGrid grid;
    EXPECT_FALSE(grid.PageSetup());  // no window
    const QString page = env.root.write(QStringLiteral("a.htm"), QByteArrayLiteral("<p>a</p>"));
    ASSERT_TRUE(grid.webNavigate(page));
    // Switching to the table page first and then clearing the modified flag lets the check below
    // show that the web page's set-up left the table untouched.
    grid.ActivePage(TGridForm::Cell_TabSheet);
    grid.setModified(false);

    {
        ModalCloser closer;
        grid.ActivePage(TGridForm::WebBrowser_TabSheet);
        // The closer rejects the dialog, which counts as a cancel, so PageSetup returns false.
        EXPECT_FALSE(grid.PageSetup());  // cancelled
        ASSERT_EQ(closer.seen.size(), 1);
        EXPECT_EQ(closer.seen.first(), QStringLiteral("QPageSetupDialog"));
        EXPECT_FALSE(grid.Modified());  // the table is not touched

        grid.ActivePage(TGridForm::Cell_TabSheet);
        EXPECT_FALSE(grid.PageSetup());
        ASSERT_EQ(closer.seen.size(), 2);
        // On the table page, PageSetup opens the program's own set-up dialog instead of the
        // toolkit's. The count rising by exactly one shows that only that dialog opened.
        EXPECT_EQ(closer.seen.last(), QStringLiteral("lumora::cell::PageSetupDialog"));

        // Other pages have nothing to set up, print or preview.
        grid.ActivePage(TGridForm::ShowPic_TabSheet);
        EXPECT_FALSE(grid.PageSetup());
        EXPECT_FALSE(grid.Print());
        EXPECT_FALSE(grid.Preview());
        // The count is still 2, so none of the three commands opened a dialog on the picture page.
        EXPECT_EQ(closer.seen.size(), 2);
    }
    // No step raised a message, and that includes the cancelled dialogs.
    EXPECT_TRUE(env.messages.messages().isEmpty());
}

TEST(Printing, PreviewOfEitherPageOpensItsPreview)
{
    test::EditorFixture env;
    TGrid grid;
    const QString page = env.root.write(QStringLiteral("b.htm"), QByteArrayLiteral("<p>b</p>"));
    ASSERT_TRUE(grid.webNavigate(page));
    ModalCloser closer;
    grid.ActivePage(TGridForm::WebBrowser_TabSheet);
    // Preview reports success even though the closer rejected its dialog at once.
    EXPECT_TRUE(grid.Preview());
    grid.ActivePage(TGridForm::Cell_TabSheet);
    grid.GetCell()->SetCellString(1, 1, 0, QStringLiteral("预览"));
    // The return value is not checked. Only the second preview dialog in seen matters.
    grid.Preview(-1);
    EXPECT_EQ(closer.seen, (QStringList{QStringLiteral("QPrintPreviewDialog"),
                                        QStringLiteral("QPrintPreviewDialog")}));
}

TEST(Printing, WithoutAPrinterTablesAndPagesPrintToPdf)
{
    // This test runs only when no printer is listed, because only then does Print fall back to a
    // file dialog that the fixture can answer.
    if (!noPrinter())
        GTEST_SKIP() << "this machine has a printer";
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    grid.GetCell()->SetCellString(1, 1, 0, QStringLiteral("打印到文件"));

    const QString tablePdf = env.root.file(QStringLiteral("table.pdf"));
    // The next file dialog gets this path as its answer, so the table prints to this file.
    env.messages.answerFile(tablePdf);
    EXPECT_TRUE(grid.Print(-1));
    ASSERT_EQ(env.messages.fileDialogs().size(), 1);
    EXPECT_EQ(env.messages.fileDialogs().first().title,
              QStringLiteral("没有安装打印机，打印到 PDF 文件"));
    // Only the PDF header is checked, which shows a PDF file was written at the chosen path.
    EXPECT_TRUE(test::readAll(tablePdf).startsWith("%PDF"));

    const QString page = env.root.write(QStringLiteral("c.htm"), QByteArrayLiteral("<p>web</p>"));
    ASSERT_TRUE(grid.webNavigate(page));
    grid.ActivePage(TGridForm::WebBrowser_TabSheet);
    const QString webPdf = env.root.file(QStringLiteral("web.pdf"));
    env.messages.answerFile(webPdf);
    EXPECT_TRUE(grid.Print());
    EXPECT_TRUE(test::readAll(webPdf).startsWith("%PDF"));

    // Cancelling the file dialog prints nothing and crashes nothing.
    env.messages.answerFiles({});
    EXPECT_FALSE(grid.Print());
}

TEST(Printing, CheckPrinterSaysSoInTheProgramsWords)
{
    test::EditorFixture env;
    const bool result = TGrid::CheckPrinter();  // needs no window
    // The result is true exactly when the system lists at least one printer.
    EXPECT_EQ(result, !noPrinter());
    // With no printer there is exactly one error message, and its title, icon and text are
    // checked. With a printer there is no message at all.
    if (noPrinter()) {
        ASSERT_EQ(env.messages.messages().size(), 1);
        EXPECT_EQ(env.messages.last().title, kTitleError);
        EXPECT_EQ(env.messages.last().icon, MsgIcon::Error);
        EXPECT_EQ(env.messages.last().text,
                  QStringLiteral("系统没找到打印机，请先退出本系统，安装打印机后重试!"));
    } else {
        EXPECT_TRUE(env.messages.messages().isEmpty());
    }
}

TEST(Printing, WithoutAPrinterThePicturePrintsAsShownToPdf)
{
    if (!noPrinter())
        GTEST_SKIP() << "this machine has a printer";
    test::EditorFixture env;
    TGrid grid;
    // At 300 by 100 pixels the picture is wider than tall, so it should print across a landscape
    // page.
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkRed);
    const QString path = env.root.file(QStringLiteral("现场照片.png"));
    ASSERT_TRUE(wide.save(path, "PNG"));
    // A non-ASCII file name shows that the proposed PDF name keeps the picture's base name and
    // only swaps the extension, for example 现场照片.png becomes 现场照片.pdf.
    ASSERT_TRUE(grid.ShowPicture(path));
    grid.ActivePage(TGridForm::ShowPic_TabSheet);
    // The picture viewer inside the window is used to rotate the picture and to run its own print
    // command.
    media::ui::TFRPicView *view = grid.gridForm()->picView();

    // The window's print command: across the page for a wide picture.
    const QString across = env.root.file(QStringLiteral("across.pdf"));
    env.messages.answerFile(across);
    EXPECT_TRUE(grid.Print());
    ASSERT_EQ(env.messages.fileDialogs().size(), 1);
    EXPECT_EQ(env.messages.fileDialogs().last().title,
              QStringLiteral("没有安装打印机，打印到 PDF 文件"));
    EXPECT_EQ(env.messages.fileDialogs().last().proposedName, QStringLiteral("现场照片.pdf"));
    const QByteArray landscape = test::readAll(across);
    EXPECT_TRUE(landscape.startsWith("%PDF"));
    EXPECT_TRUE(landscape.contains(kLandscapeA4));

    // The viewer's "打印", turned a quarter: upright on the page.
    view->rotate();
    const QString upright = env.root.file(QStringLiteral("upright.pdf"));
    env.messages.answerFile(upright);
    // The viewer's own command goes through the same no-printer file dialog, answered with the
    // path above.
    view->command(QStringLiteral("打印"))->trigger();
    const QByteArray portrait = test::readAll(upright);
    EXPECT_TRUE(portrait.startsWith("%PDF"));
    EXPECT_TRUE(portrait.contains(kPortraitA4));

    // Cancelled: nothing printed; a file that cannot be written: said so.
    env.messages.answerFiles({});
    EXPECT_FALSE(grid.Print());
    // The folder does not exist, so the PDF cannot be written. The error message must name the
    // path, and no file may appear.
    const QString blocked = env.root.file(QStringLiteral("no-such-folder/x.pdf"));
    env.messages.answerFile(blocked);
    EXPECT_FALSE(grid.Print());
    EXPECT_EQ(env.messages.last().title, kTitleError);
    EXPECT_TRUE(env.messages.last().text.contains(blocked));
    EXPECT_FALSE(QFileInfo::exists(blocked));
    // The file was never touched.
    EXPECT_TRUE(QFileInfo(path).isFile());
}
