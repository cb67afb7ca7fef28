// The pages beside the table: local web pages, pictures, linked documents and embedded
// documents opened outside and stored back.
#include "EditorFixture.h"

#include "editor/EmbeddedDocumentFiles.h"
#include "editor/ui/LocalTextBrowser.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "media/ui/PicViewArea.h"
#include "media/ui/TFRPicView.h"
#include "store/TStreamZip.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTest>
#include <QTextDocument>

using namespace lumora;

namespace {

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    // As office programs save: a new file renamed over the old one.
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

} // namespace

// The page is written as GB18030 bytes but declares gb2312 in its meta tag, so the expected
// Chinese text only appears if the browser decodes by that declaration. The test also checks which
// image requests the browser will answer, and that nothing is handed to the desktop or reported.
TEST(WebPage, ShowsLocalPagesInTheirEncodingAndNothingFromTheNetwork)
{
    test::EditorFixture env;
    TGrid grid;
    const QString html = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "</head><body><p>施工组织设计</p><img src=\"pic.png\">"
        "<a href=\"http://example.com/\">外网</a></body></html>");
    QStringEncoder gb("GB18030");
    // env.root.write returns the full path of the file it wrote. That same string is what the
    // grid's stored name and the name box must show afterwards.
    const QString page = env.root.write(QStringLiteral("web/说明.htm"), gb.encode(html));
    env.root.write(QStringLiteral("web/pic.png"), pngOf(20, 10));

    ASSERT_TRUE(grid.webNavigate(page));
    TGridForm *form = grid.gridForm();
    EXPECT_EQ(grid.WebFIleName(), page);
    EXPECT_EQ(form->webFileNameEdit()->text(), page);
    LocalTextBrowser *browser = form->webBrowser();
    // The test passes only if the bytes were decoded as the meta tag declares; a UTF-8 reading
    // would lose the text.
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("施工组织设计")));
    // The page's picture comes from beside it; nothing is fetched from the network.
    const QVariant picture = browser->loadResource(QTextDocument::ImageResource,
                                                   QUrl(QStringLiteral("pic.png")));
    EXPECT_FALSE(picture.toByteArray().isEmpty());
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource,
                                       QUrl(QStringLiteral("http://example.com/a.png")))
                     .isValid());
    // Nor from a device a page may name.
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource,
                                       QUrl(QStringLiteral("file:///dev/zero")))
                     .isValid());
    // env.opened collects the URLs given to the desktop opener. Being empty means the page was
    // shown inside the form, not passed out.
    EXPECT_TRUE(env.opened.isEmpty());
    EXPECT_TRUE(env.messages.messages().isEmpty());

    // A text file is shown as it is.
    const QString text = env.root.write(QStringLiteral("web/readme.txt"),
                                        QStringLiteral("<b>不是网页</b>").toUtf8());
    ASSERT_TRUE(grid.webNavigate(text));
    // A .txt file is set as plain text, so the tags stay as visible characters instead of being
    // rendered.
    EXPECT_EQ(browser->toPlainText(), QStringLiteral("<b>不是网页</b>"));

    // A missing file is reported and false.
    EXPECT_FALSE(grid.webNavigate(env.root.file(QStringLiteral("web/none.htm"))));
    EXPECT_TRUE(env.messages.last().text.startsWith(QStringLiteral("没有找到文件:")));
}

// An office document is not rendered. It is passed once, by absolute path, to the desktop opener,
// and the WebNote label, looked up by object name, names the file.
TEST(WebPage, OfficeDocumentsOpenWithTheDesktopsProgram)
{
    test::EditorFixture env;
    TGrid grid;
    const QString doc = env.root.write(QStringLiteral("施工方案.doc"), QByteArrayLiteral("DOC"));
    ASSERT_TRUE(grid.webNavigate(doc));
    ASSERT_EQ(env.opened.size(), 1);
    EXPECT_EQ(env.opened.first().toLocalFile(), QFileInfo(doc).absoluteFilePath());
    const auto *note = grid.gridForm()->findChild<QLabel *>(QStringLiteral("WebNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().contains(QStringLiteral("施工方案.doc")));

    // "编辑" opens the file of the name box again; a missing one is reported.
    grid.gridForm()->WebEditClick();
    EXPECT_EQ(env.opened.size(), 2);
    grid.gridForm()->webFileNameEdit()->setText(env.root.file(QStringLiteral("gone.xls")));
    grid.gridForm()->WebEditClick();
    EXPECT_EQ(env.opened.size(), 2);
    EXPECT_EQ(env.messages.last().title, kTitleHint);
    EXPECT_EQ(env.messages.last().text,
              QStringLiteral("没找到文件:  \n\n") + env.root.file(QStringLiteral("gone.xls")));

    // Without a program for the kind of file, the user is told.
    env.openerAnswer = false;
    EXPECT_FALSE(grid.webNavigate(doc));
    EXPECT_TRUE(env.messages.last().text.contains(QStringLiteral("没有可以打开此类文件的程序")));
}

TEST(PicturePage, FitsThePictureAndSurvivesDamagedFiles)
{
    test::EditorFixture env;
    TGrid grid;
    const QString wide = env.root.write(QStringLiteral("wide.png"), pngOf(400, 100));
    ASSERT_TRUE(grid.ShowPicture(wide));
    media::ui::TFRPicView *view = grid.gridForm()->picView();
    ASSERT_TRUE(view);
    // The page must be active, sized, shown and given an event pass before the viewport has a real
    // size; otherwise its width is 0 and the ASSERT below stops the test.
    grid.ActivePage(TGridForm::ShowPic_TabSheet);
    grid.gridForm()->resize(600, 500);
    grid.gridForm()->show();
    QCoreApplication::processEvents();
    // Scaled to the width, aspect kept, centred.
    const QSize area = view->area()->viewport()->size();
    ASSERT_GT(area.width(), 0);
    // A 400x100 picture fitted to width w is w/4 high and placed at y = (h - w/4)/2, using integer
    // division. For example, a 580x470 viewport gives a 580x145 frame at y 162.
    EXPECT_EQ(view->area()->frameGeometry(),
              QRect(0, (area.height() - area.width() / 4) / 2, area.width(), area.width() / 4));
    EXPECT_FALSE(view->grab().isNull());

    // A damaged picture is reported and the last picture stays.
    const QString bad = env.root.write(QStringLiteral("bad.jpg"), QByteArrayLiteral("\xFF\xD8\xFF broken"));
    // The damaged file fails to load, yet the previous 400x100 picture stays on screen while
    // PicFileName already names the failed file.
    EXPECT_FALSE(grid.ShowPicture(bad));
    EXPECT_EQ(env.messages.last().title, kTitleError);
    EXPECT_TRUE(env.messages.last().text.contains(bad));
    EXPECT_EQ(view->picture().size(), QSize(400, 100));
    EXPECT_EQ(view->PicFileName, bad);

    // For a missing file the message is exactly the not-found prefix followed by the path, with no
    // space between them.
    EXPECT_FALSE(grid.ShowPicture(env.root.file(QStringLiteral("missing.bmp"))));
    EXPECT_EQ(env.messages.last().text,
              QStringLiteral("没有找到文件:") + env.root.file(QStringLiteral("missing.bmp")));

    // A picture kept outside the project: its folder can be stepped through.
    const QString next = env.root.write(QStringLiteral("wide2.png"), pngOf(50, 50));
    // Showing an outside picture again after the failures re-enables stepping through its folder.
    ASSERT_TRUE(grid.ShowPicture(wide));
    ASSERT_TRUE(view->command(QStringLiteral("下一张"))->isEnabled());
    view->command(QStringLiteral("下一张"))->trigger();
    EXPECT_EQ(view->PicFileName, next);
}

// openOutsideFile writes the bytes to <id><suffix> in the temp folder. It returns the index of the
// tab that shows that kind, or -1 when there is nothing to write.
TEST(OutsideFiles, AreWrittenToWorkingFilesInTempAndShownByKind)
{
    test::EditorFixture env;
    TGrid grid;
    const QString temp = env.dirs->TempPath();
    // The suffix keeps its case, so -1002 with ".JPG" becomes -1002.JPG.
    EXPECT_EQ(grid.openOutsideFile(-1002, QStringLiteral(".JPG"), pngOf(30, 30)),
              int(TGridForm::ShowPic_TabSheet));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/-1002.JPG")));

    // A suffix given without a dot still yields -1003.HTM, so the dot is supplied.
    EXPECT_EQ(grid.openOutsideFile(-1003, QStringLiteral("HTM"),
                                   QStringLiteral("<p>网页</p>").toUtf8()),
              int(TGridForm::WebBrowser_TabSheet));
    EXPECT_EQ(grid.WebFIleName(), temp + QStringLiteral("/-1003.HTM"));

    // A postfix from the database cannot lead the file out of the folder.
    EXPECT_EQ(grid.openOutsideFile(-1004, QStringLiteral("/../../evil.pdf"), QByteArrayLiteral("%PDF")),
              int(TGridForm::WebBrowser_TabSheet));
    ASSERT_EQ(env.opened.size(), 1);
    const QString written = env.opened.first().toLocalFile();
    // Absolute paths are compared, so the written file must sit directly in the temp folder
    // however the suffix was built.
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(temp).absoluteFilePath());
    EXPECT_TRUE(written.endsWith(QStringLiteral(".pdf")));

    // TIFF and WebP pictures stored in the project show on the picture page too; a working
    // file's folder is the program's, not stepped through.
    for (const char *kind : {"TIFF", "WEBP"}) {
        SCOPED_TRACE(kind);
        QImage image(24, 12, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, kind));
        // The suffix is lower-cased here, for example ".tiff" and ".webp".
        const QString suffix = QStringLiteral(".") + QString::fromLatin1(kind).toLower();
        EXPECT_EQ(grid.openOutsideFile(-1010, suffix, bytes), int(TGridForm::ShowPic_TabSheet));
        media::ui::TFRPicView *view = grid.gridForm()->picView();
        EXPECT_EQ(view->picture().size(), QSize(24, 12));
        // Both step commands stay disabled, because a working file's folder is not browsed.
        EXPECT_FALSE(view->command(QStringLiteral("上一张"))->isEnabled());
        EXPECT_FALSE(view->command(QStringLiteral("下一张"))->isEnabled());
    }

    // Empty bytes are treated like a missing file: -1 is returned and the not-found message is
    // shown.
    EXPECT_EQ(grid.openOutsideFile(-1005, QStringLiteral(".DOC"), QByteArray()), -1);
    EXPECT_TRUE(env.messages.last().text.startsWith(QStringLiteral("没有找到文件:")));
}

TEST(EmbeddedDocument, RoundTripThroughTheWorkingFile)
{
    test::EditorFixture env;
    TGrid grid;
    // The waits below allow up to 5000 ms for a detected change to reach the hook.
    grid.embeddedFiles().setSettleTime(30);
    struct Stored { int id; int type; QByteArray document; };
    QList<Stored> stored;
    bool storeWorks = true;
    // The hook receives the compressed stream, so it is uncompressed here to compare with the
    // bytes on disk. Its return value tells the grid whether storing worked; false leaves the
    // change pending.
    grid.embeddedDocumentChanged = [&](int id, int type, const QByteArray &stream) {
        QByteArray document;
        EXPECT_EQ(TStreamZip::UnCompressStream(stream, &document), TStreamZip::Result::Ok);
        stored.append({id, type, document});
        return storeWorks;
    };

    const QByteArray original = QByteArrayLiteral("PK\x03\x04 word/document.xml first");
    // The stream is given compressed, with node id -1020 and type 139. The grid unpacks it into a
    // temp working file and opens that file once.
    ASSERT_TRUE(grid.LoadOleCtnrFromStream(TStreamZip::CompressStream(original), -1020, 139));
    ASSERT_EQ(env.opened.size(), 1);
    const QString path = env.opened.first().toLocalFile();
    // The word/document.xml content after the leading bytes leads to a .docx suffix.
    EXPECT_TRUE(path.endsWith(QStringLiteral("-1020.docx")));  // kind judged from the content
    EXPECT_TRUE(path.startsWith(env.dirs->TempPath()));
    EXPECT_EQ(test::readAll(path), original);
    EXPECT_EQ(grid.gridForm()->embeddedFile(), path);
    EXPECT_FALSE(grid.embeddedDocumentPending(-1020));

    // Saved in the outside program: the hook gets the new document in its stored form.
    const QByteArray second = QByteArrayLiteral("PK\x03\x04 word/document.xml second version");
    replaceFile(path, second);
    // qWaitFor runs the event loop while polling, which the change detection needs in order to
    // deliver its call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stored.isEmpty(); }, 5000));
    EXPECT_EQ(stored.last().id, -1020);
    EXPECT_EQ(stored.last().type, 139);
    EXPECT_EQ(stored.last().document, second);
    EXPECT_FALSE(grid.embeddedDocumentPending(-1020));

    // Saved again in place; this time storing fails, so the change stays pending.
    storeWorks = false;
    const QByteArray third = QByteArrayLiteral("PK\x03\x04 word/document.xml third, longer still");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(third);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.size() == 2; }, 5000));
    EXPECT_EQ(stored.last().document, third);
    // The hook returned false, so the third version is kept as pending.
    EXPECT_TRUE(grid.embeddedDocumentPending(-1020));

    // Opening the node again keeps the newer working file; the pending change is handed out.
    ASSERT_TRUE(grid.LoadOleCtnrFromStream(TStreamZip::CompressStream(second), -1020, 139));
    EXPECT_EQ(test::readAll(path), third);
    QByteArray pending;
    // takeEmbeddedDocument hands out the pending bytes, and embeddedDocumentStored with them
    // clears the pending state; the call order is take, then stored.
    ASSERT_TRUE(grid.takeEmbeddedDocument(-1020, &pending));
    grid.embeddedDocumentStored(-1020, pending);
    EXPECT_FALSE(grid.embeddedDocumentPending(-1020));

    // Closing removes the working file and its session, so nothing can be taken afterwards.
    grid.closeEmbeddedDocuments();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(grid.takeEmbeddedDocument(-1020, &pending));
}

TEST(EmbeddedDocument, DamagedOrEmptyStreamsOpenNothing)
{
    test::EditorFixture env;
    TGrid grid;
    bool called = false;
    // The assignment both sets the flag and returns true, so the flag shows whether the hook ran
    // at all.
    grid.embeddedDocumentChanged = [&](int, int, const QByteArray &) { return called = true; };
    QByteArray content;
    for (int i = 0; i < 2000; ++i)
        content += QByteArray::number(i * 7919 % 1013);
    QByteArray damaged = TStreamZip::CompressStream(content);
    damaged.truncate(damaged.size() / 2);
    // Even with the suffix given explicitly, a truncated stream opens nothing and reports the
    // damage.
    EXPECT_FALSE(grid.LoadOleCtnrFromStream(damaged, -1030, 139, QStringLiteral(".xls")));
    EXPECT_TRUE(env.messages.last().text.startsWith(QStringLiteral("嵌入文档已损坏")));
    EXPECT_FALSE(grid.LoadOleCtnrFromStream(QByteArray(), -1031, 139));
    // An embedded file has a limit of its own, larger than a table's: a stream stating more is
    // refused before anything is inflated, one within it (and past a table's) opens.
    EXPECT_FALSE(grid.LoadOleCtnrFromStream(test::inflateBomb(TStreamZip::kMaxEmbeddedSize + 1, 4096), -1032, 139));
    // The message must state the embedded limit. The streamed text is printed on failure to help
    // diagnose it.
    EXPECT_TRUE(env.messages.last().text.contains(QStringLiteral("上限 512 MB"))) << env.messages.last().text.toStdString();
    // After every failure: nothing is opened, no session or form file is kept, the embedded temp
    // folder holds no files, and the hook never runs.
    EXPECT_TRUE(env.opened.isEmpty());
    EXPECT_FALSE(grid.embeddedFiles().hasSession(-1030));
    EXPECT_TRUE(grid.gridForm()->embeddedFile().isEmpty());
    EXPECT_TRUE(QDir(env.dirs->TempPath() + QStringLiteral("/embedded"))
                    .entryList(QDir::Files)
                    .isEmpty());
    EXPECT_FALSE(called);
}

TEST(EmbeddedDocument, AFileLargerThanATableLimitOpens)
{
    test::EditorFixture env;
    TGrid grid;
    const qint64 size = qint64(TStreamZip::kMaxDocumentSize) + 1;
    // One byte past the table limit must still open, and the working file must hold exactly that
    // many bytes.
    ASSERT_TRUE(grid.LoadOleCtnrFromStream(test::inflateBomb(quint32(size), size), -1033, 139))
        << env.messages.last().text.toStdString();
    ASSERT_EQ(env.opened.size(), 1);
    EXPECT_EQ(QFileInfo(env.opened.first().toLocalFile()).size(), size);
}

TEST(WorkingFile, KindOfDocumentFromItsFirstBytes)
{
    // The .xls and .doc cases share the same leading bytes and differ only by the UTF-16 name that
    // follows; content that is not recognised gets .dat.
    const struct { QByteArray bytes; const char *suffix; } cases[] = {
        {QByteArrayLiteral("%PDF-1.4"), ".pdf"},
        {QByteArrayLiteral("{\\rtf1"), ".rtf"},
        {QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16), ".xls"},
        {QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 other"), ".doc"},
        {QByteArrayLiteral("PK\x03\x04 xl/workbook.xml"), ".xlsx"},
        {QByteArrayLiteral("PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.text"), ".odt"},
        {QByteArrayLiteral("\x89PNG\r\n"), ".png"},
        {QByteArrayLiteral("plain"), ".dat"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WorkingFile::suffixForContent(c.bytes), QString::fromLatin1(c.suffix)) << c.suffix;
    // Slashes are replaced, so the result can only name a file inside the working folder.
    EXPECT_EQ(WorkingFile::safeName(QStringLiteral("../../etc/passwd")), QStringLiteral("_.._etc_passwd"));
    // When nothing usable is left of a name, such as a control character plus dots, a fixed
    // default name is used.
    EXPECT_EQ(WorkingFile::safeName(QStringLiteral("\x01..")), QStringLiteral("文档"));
}
