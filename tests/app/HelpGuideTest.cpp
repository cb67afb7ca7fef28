// The user guide and the program's text files, shown in the program's own browser window.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "base/TAppIni.h"
#include "base/ui/TMru.h"
#include "store/ui/TLoginFrom.h"
#include "editor/ui/LocalTextBrowser.h"
#include "shell/ui/HelpBrowserWindow.h"
#include "shell/ui/TMainForm.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace lumora;
using test::findItem;

namespace {

using HelpGuide = test::ProgramFixture;

// ---- The user guide and the text files ------------------------------------------------------

TEST_F(HelpGuide, TheGuideAndTheReadMeOpenInTheProgramsOwnPage)
{
    // Every step below triggers one of these two actions, so the test stops here if either name is
    // not found in the main window.
    TMainForm &window = program->mainForm();
    QAction *help = window.action(QStringLiteral("File_Help"));
    QAction *readMe = window.action(QStringLiteral("File_ReadMe"));
    ASSERT_TRUE(help && readMe);

    // No help folder: the message names it, and nothing else happens.
    const QString folder = QDir(dirs->HelpPath()).filePath(QStringLiteral("系统"));
    // The folder must not exist yet, so the first trigger takes the missing-folder branch.
    ASSERT_FALSE(QFileInfo::exists(folder));
    help->trigger();
    // Exactly one message, holding the folder path in its QDir::cleanPath form, and no help window
    // created.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QDir::cleanPath(folder))) << qPrintable(rec.last().text);
    EXPECT_EQ(window.helpWindow(), nullptr);

    // The installed guide.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/images")));
    // Only the copy of index.html is asserted; each picture is copied without checking its result,
    // and the count check below guards the pictures.
    const QString staged = QStringLiteral(LUMORA_STAGE_DIR "/Help/系统");
    ASSERT_TRUE(QFile::copy(staged + QStringLiteral("/index.html"), folder + QStringLiteral("/index.html")));
    for (const QString &picture : QDir(staged + QStringLiteral("/images")).entryList(QDir::Files))
        QFile::copy(staged + QStringLiteral("/images/") + picture, folder + QStringLiteral("/images/") + picture);
    // The message from the failed attempt is cleared, so the empty check below sees only what the
    // second trigger reports.
    rec.clear();
    help->trigger();
    EXPECT_TRUE(rec.messages().isEmpty()) << qPrintable(rec.texts().join(QLatin1Char('\n')));
    // An assert, not an expect, because every following line dereferences the help window.
    ASSERT_NE(window.helpWindow(), nullptr);
    EXPECT_TRUE(window.helpWindow()->isVisible());
    const QString guide = window.helpWindow()->browser()->toPlainText();
    // The headings are searched in the browser's plain text, so the markup around them does not
    // matter.
    for (const char *section : {"开始使用", "模板目录与用户目录", "新建和填写表格", "保存与备份", "打印与输出 PDF", "命令行"})
        EXPECT_TRUE(guide.contains(QString::fromUtf8(section))) << section;

    // Its pictures are there and load.
    const QStringList pictures = QDir(staged + QStringLiteral("/images")).entryList({QStringLiteral("*.png")});
    // At least four pictures, so an empty images folder cannot let the loop below pass with no
    // checks at all.
    EXPECT_GE(pictures.size(), 4);
    for (const QString &picture : pictures) {
        SCOPED_TRACE(picture.toStdString());
        // Each installed picture stays under 400 * 1024 = 409,600 bytes.
        EXPECT_LT(QFileInfo(folder + QStringLiteral("/images/") + picture).size(), 400 * 1024);
        // The picture is fetched through the browser's own loadResource with the relative images/
        // URL, and its bytes must decode to a non-null QImage.
        const QVariant bytes = window.helpWindow()->browser()->loadResource(
            QTextDocument::ImageResource, QUrl(QStringLiteral("images/") + picture));
        EXPECT_FALSE(QImage::fromData(bytes.toByteArray()).isNull());
    }

    // ReadMe.txt in the same page.
    QFile text(dirs->AppPath() + QStringLiteral("/ReadMe.txt"));
    // The readme is written here, so the text found below can only come from this file.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("自述文件的内容\n");
    text.close();
    readMe->trigger();
    EXPECT_TRUE(window.helpWindow()->browser()->toPlainText().contains(QStringLiteral("自述文件的内容")));
}

} // namespace
