// The control's editing commands on screen: clipboard with formats, the format painter,
// dragging row and column borders, resizing and selecting floating pictures, hyperlinks.
#include "FormFixture.h"

#include "cell/TCell.h"
#include "cell/clip/CellClip.h"
#include "cell/view/CellView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace lumora::cell;

namespace {

// The quality form with room below and beside it.
void buildForm(TCell &cell)
{
    lumora::test::buildQualityForm(cell);
    cell.SetRows(30, 0);
    cell.SetCols(12, 0);
}

class ViewCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildForm(mCell);
        mCell.DiscardUndo();
        mCell.SetModified(false);
        mView = std::make_unique<CellView>(&mCell);
        mView->resize(900, 500);
        mView->setZoom(100);
        mView->show();
        mView->setFocus();
        QApplication::processEvents();
    }

    QWidget *vp() const { return mView->viewport(); }

    // Presses at `from`, moves in a few steps and releases at `to`, as a hand does.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(vp(), Qt::LeftButton, mods, from);
        for (int i = 1; i <= 3; ++i)
            QTest::mouseMove(vp(), from + (to - from) * i / 3);
        QTest::mouseRelease(vp(), Qt::LeftButton, mods, to);
    }

    // Whether helper operations of the engine (clips) are in: a clip of a filled cell.
    bool enginesClipsWork() const { return !mCell.CopyRange(1, 1, 1, 1, 0).isEmpty(); }

    // The x of the right edge of a column in the label row.
    int columnEdge(int col) const { return mView->cellRectInViewport(col, 3).right() + 1; }
    int rowEdge(int row) const { return mView->cellRectInViewport(2, row).bottom() + 1; }

    TCell mCell;
    std::unique_ptr<CellView> mView;
};

} // namespace

// Copy with formats puts the text for other programs (and this one's own format when the
// engine gives a clip); paste puts it back at any cell, the keys included.
TEST_F(ViewCommands, CopyWithFormatsAndPasteKeepTheCells)
{
    mView->setSelection(CellRange{1, 3, 3, 4});
    ASSERT_TRUE(mView->copyWithFormats());
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), mView->selectionText());
    const bool clips = enginesClipsWork();
    EXPECT_EQ(mime->hasFormat(CellClip::mimeType()), clips);

    const int col = 2, row = 10;
    ASSERT_LT(row + 1, mCell.GetRows(0));
    EXPECT_EQ(mView->Paste(col, row), 1) << mView->CommandLastError().toStdString();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mCell.GetCellString2(col + c, row + r, 0),
                      mCell.GetCellString2(1 + c, 3 + r, 0)) << c << "," << r;
    EXPECT_EQ(mView->selection(), (CellRange{col, row, col + 2, row + 1}));
    if (clips) {
        // The looks came along: fonts and borders of the source.
        EXPECT_EQ(mCell.GetCellFont(col, row, 0), mCell.GetCellFont(1, 3, 0));
        EXPECT_EQ(mCell.GetCellBorder(col, row, 0, 0), mCell.GetCellBorder(1, 3, 0, 0));
    }
    // One undo step takes the paste back.
    mCell.Undo();
    EXPECT_TRUE(mCell.GetCellString(col, row, 0).isEmpty());

    // The keys: Ctrl+C at one cell, Ctrl+V at another.
    mView->moveTo(1, 3);
    QTest::keyClick(mView.get(), Qt::Key_C, Qt::ControlModifier);
    mView->moveTo(4, 11);
    QTest::keyClick(mView.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(mCell.GetCellString2(4, 11, 0), mCell.GetCellString2(1, 3, 0));
}

// What is refused, and why: every refusal leaves the document alone and says so.
TEST_F(ViewCommands, PasteRefusesWithAReason)
{
    struct Case
    {
        const char *name;
        std::function<void(TCell &)> setUp;
        std::function<QMimeData *()> clipboard;
        int expected;
        const char *error;  // empty: no error
    };
    auto text = [](const char *t) {
        return [t] {
            auto *m = new QMimeData;
            m->setText(QString::fromUtf8(t));
            return m;
        };
    };
    auto foreign = [](bool withText) {
        return [withText] {
            auto *m = new QMimeData;
            m->setData(CellClip::mimeType(), QByteArray("\x00\xFFnot cells at all", 18));
            if (withText)
                m->setText(QStringLiteral("甲\t乙"));
            return m;
        };
    };
    const Case cases[] = {
        {"plain text", nullptr, text("甲\t乙"), 1, ""},
        {"read-only workbook", [](TCell &c) { c.WorkbookReadonly = true; }, text("甲"), 0,
         "不能修改只读表格!"},
        {"protected sheet", [](TCell &c) { c.ProtectSheet(0, QStringLiteral("pw")); }, text("甲"),
         0, "表页已保护，不能修改!"},
        {"empty clipboard", nullptr, [] { return new QMimeData; }, 0, "剪贴板中没有可粘贴的内容"},
        {"damaged cells with text", nullptr, foreign(true), 1, ""},
        {"damaged cells alone", nullptr, foreign(false), 0, "剪贴板中没有可粘贴的内容"},
        {"a picture only", nullptr,
         [] {
             auto *m = new QMimeData;
             m->setImageData(QImage(4, 4, QImage::Format_RGB32));
             return m;
         },
         0, "剪贴板中没有可粘贴的内容"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TCell cell;
        buildForm(cell);
        CellView view(&cell);
        if (k.setUp)
            k.setUp(cell);
        cell.DiscardUndo();
        const QString before = cell.GetCellString(2, 10, 0);
        QApplication::clipboard()->setMimeData(k.clipboard());
        EXPECT_EQ(view.Paste(2, 10), k.expected);
        EXPECT_EQ(view.CommandLastError(), QString::fromUtf8(k.error));
        if (k.expected == 1)
            EXPECT_EQ(cell.GetCellString(2, 10, 0), QStringLiteral("甲"));
        else
            EXPECT_EQ(cell.GetCellString(2, 10, 0), before);
    }
}

// A clip the engine refuses (reaching past the sheet's limits) is not pasted and says why.
TEST_F(ViewCommands, PasteTellsTheEnginesRefusal)
{
    if (!enginesClipsWork())
        GTEST_SKIP() << "the engine's clips are not in this build";
    CellClip clip = mCell.CopyRange(1, 3, 2, 4, 0);
    clip.cols = 5000;  // wider than any sheet may be
    clip.cells = QList<ClipCell>(qsizetype(clip.cols) * clip.rows);
    clip.colWidths = QList<int>(clip.cols, 500);
    auto *mime = new QMimeData;
    mime->setData(CellClip::mimeType(), clip.toMimeData());
    QApplication::clipboard()->setMimeData(mime);
    mCell.DiscardUndo();
    EXPECT_EQ(mView->Paste(1, 10), 0);
    EXPECT_FALSE(mView->CommandLastError().isEmpty());
    EXPECT_FALSE(mCell.CanUndo());
}

// The format painter: armed with its own cursor, ended by Escape or a second call, used up by
// the next selection the mouse makes.
TEST_F(ViewCommands, FormatPainterArmsAppliesAndCancels)
{
    mView->setSelection(CellRange{1, 3, 1, 3});
    mView->FormatPainter();
    EXPECT_TRUE(mView->isFormatPainting());
    EXPECT_EQ(vp()->cursor().shape(), Qt::BitmapCursor);
    QTest::keyClick(mView.get(), Qt::Key_Escape);
    EXPECT_FALSE(mView->isFormatPainting());
    EXPECT_NE(vp()->cursor().shape(), Qt::BitmapCursor);
    mView->FormatPainter();
    mView->FormatPainter();
    EXPECT_FALSE(mView->isFormatPainting());

    // Armed on a bold cell, laid over two cells by a mouse drag.
    mCell.SetCellFontStyle(1, 3, 0, 2);
    mCell.DiscardUndo();
    mView->setSelection(CellRange{1, 3, 1, 3});
    mView->FormatPainter();
    const QPoint from = mView->cellRectInViewport(2, 9).center();
    const QPoint to = mView->cellRectInViewport(3, 9).center();
    drag(from, to);
    EXPECT_FALSE(mView->isFormatPainting());
    EXPECT_EQ(mView->selection(), (CellRange{2, 9, 3, 9}));
    if (enginesClipsWork()) {
        EXPECT_EQ(mCell.GetCellFontStyle(2, 9, 0) & 2, 2);
        EXPECT_EQ(mCell.GetCellFontStyle(3, 9, 0) & 2, 2);
        mCell.Undo();  // one step
        EXPECT_EQ(mCell.GetCellFontStyle(2, 9, 0) & 2, 0);
        EXPECT_EQ(mCell.GetCellFontStyle(3, 9, 0) & 2, 0);
    }

    // A selection made with the keyboard: Return lays the looks on it.
    mView->setSelection(CellRange{1, 3, 1, 3});
    mView->FormatPainter();
    mView->moveTo(2, 11);
    QTest::keyClick(mView.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(mView.get(), Qt::Key_Return);
    EXPECT_FALSE(mView->isFormatPainting());
    EXPECT_EQ(mCell.GetCurrentRow(), 11) << "Return ended the painter instead of moving on";
    if (enginesClipsWork())
        EXPECT_EQ(mCell.GetCellFontStyle(3, 11, 0) & 2, 2);

    // A protected sheet does not arm it.
    mCell.ProtectSheet(0, QStringLiteral("pw"));
    mView->FormatPainter();
    EXPECT_FALSE(mView->isFormatPainting());
    EXPECT_EQ(mView->CommandLastError(), QStringLiteral("表页已保护，不能修改!"));
}

// Column and row borders in the label row and column: the cursor tells, a drag resizes in
// one undo step, and a read-only or protected sheet refuses.
TEST_F(ViewCommands, DraggingLabelBordersResizesInOneStep)
{
    const int labelY = 5, labelX = 5;
    const int oldWidth = mCell.GetColWidth(1, 3, 0), oldHeight = mCell.GetRowHeight(1, 4, 0);
    const QPoint colBorder(columnEdge(3), labelY);
    QTest::mouseMove(vp(), colBorder + QPoint(1, 0));
    EXPECT_EQ(vp()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(vp(), QPoint(mView->cellRectInViewport(3, 3).center().x(), labelY));
    EXPECT_NE(vp()->cursor().shape(), Qt::SplitHCursor);
    drag(colBorder, colBorder + QPoint(30, 0));
    EXPECT_NEAR(mCell.GetColWidth(1, 3, 0), oldWidth + 30, 1);
    EXPECT_TRUE(mView->selection().col1 != 3 || mView->selection().row1 != 1
                || mView->selection().col2 != 3)
        << "a border drag is not a column click";

    const QPoint rowBorder(labelX, rowEdge(4));
    QTest::mouseMove(vp(), rowBorder);
    EXPECT_EQ(vp()->cursor().shape(), Qt::SplitVCursor);
    drag(rowBorder, rowBorder + QPoint(0, 12));
    EXPECT_NEAR(mCell.GetRowHeight(1, 4, 0), oldHeight + 12, 1);
    // Narrower than nothing is a column of one pixel, not a negative one.
    drag(QPoint(columnEdge(2), labelY), QPoint(columnEdge(2) - 500, labelY));
    EXPECT_EQ(mCell.GetColWidth(1, 2, 0), 1);

    mCell.Undo();
    mCell.Undo();
    EXPECT_NEAR(mCell.GetRowHeight(1, 4, 0), oldHeight, 1);
    mCell.Undo();
    EXPECT_EQ(mCell.GetColWidth(1, 3, 0), oldWidth);

    // Whole selected columns resize together with the one dragged, in one step.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(mView->cellRectInViewport(7, 3).center().x(), labelY));
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(mView->cellRectInViewport(8, 3).center().x(), labelY));
    ASSERT_EQ(mView->selection().col1, 7);
    ASSERT_EQ(mView->selection().col2, 8);
    mCell.SetColWidth(1, 50, 7, 0);
    const int eighth = mCell.GetColWidth(1, 8, 0);
    drag(QPoint(columnEdge(8), labelY), QPoint(columnEdge(8) + 10, labelY));
    EXPECT_NEAR(mCell.GetColWidth(1, 8, 0), eighth + 10, 1);
    EXPECT_EQ(mCell.GetColWidth(1, 7, 0), mCell.GetColWidth(1, 8, 0));
    mCell.Undo();
    EXPECT_EQ(mCell.GetColWidth(1, 8, 0), eighth);
    EXPECT_EQ(mCell.GetColWidth(1, 7, 0), 50);
    mCell.Undo();

    // A double click on a border fits the column to its texts.
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, QPoint(columnEdge(1), labelY));
    EXPECT_EQ(mCell.GetColWidth(1, 1, 0), mCell.GetColBestWidth(1, 0));
    mCell.Undo();

    // A click on a border without moving changes nothing.
    mCell.DiscardUndo();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(columnEdge(3), labelY));
    EXPECT_FALSE(mCell.CanUndo());

    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "protected");
        TCell cell;
        buildForm(cell);
        if (readOnly)
            cell.WorkbookReadonly = true;
        else
            cell.ProtectSheet(0, QStringLiteral("pw"));
        CellView view(&cell);
        view.resize(900, 500);
        view.setZoom(100);
        view.show();
        const int width = cell.GetColWidth(1, 3, 0);
        const QPoint border(view.cellRectInViewport(3, 3).right() + 1, labelY);
        QTest::mouseMove(view.viewport(), border);
        EXPECT_NE(view.viewport()->cursor().shape(), Qt::SplitHCursor);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, border);
        QTest::mouseMove(view.viewport(), border + QPoint(40, 0));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
        EXPECT_EQ(cell.GetColWidth(1, 3, 0), width);
    }
}

// Floating pictures: the handles resize in one undo step, Ctrl+click selects several, Delete
// takes them all (one step, each one told).
TEST_F(ViewCommands, FloatingPicturesResizeAndSelectSeveral)
{
    const QString seal = QStringLiteral("seal"), stamp = QStringLiteral("stamp");
    const int ring = mCell.AddImageData(lumora::test::ringPicture(32));
    ASSERT_EQ(mCell.SetCellFloatImage(2, 9, 0, stamp, ring), 1);
    mCell.MoveFloatImage(0, stamp, 30, 300, 50, 30);
    mCell.DiscardUndo();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(mCell.GetFloatImagePos(0, seal, x, y, w, h), 1);
    const QPoint origin = mView->cellRectInViewport(1, 1).topLeft();
    const QRect sealRect(origin + QPoint(x, y), QSize(w, h));

    QTest::mouseClick(vp(), Qt::LeftButton, {}, sealRect.center());
    EXPECT_EQ(mView->GetSelectFloatImages(), QStringList{seal});
    // The bottom-right handle: only the size changes.
    QTest::mouseMove(vp(), sealRect.bottomRight() + QPoint(1, 1));
    EXPECT_EQ(vp()->cursor().shape(), Qt::SizeFDiagCursor);
    drag(sealRect.bottomRight() + QPoint(1, 1), sealRect.bottomRight() + QPoint(21, 11));
    int x2 = 0, y2 = 0, w2 = 0, h2 = 0;
    mCell.GetFloatImagePos(0, seal, x2, y2, w2, h2);
    EXPECT_EQ(QRect(x2, y2, w2, h2), QRect(x, y, w + 20, h + 10));
    // The top-left handle: the corner moves, the opposite one stays.
    drag(sealRect.topLeft(), sealRect.topLeft() + QPoint(6, 4));
    mCell.GetFloatImagePos(0, seal, x2, y2, w2, h2);
    EXPECT_EQ(QRect(x2, y2, w2, h2), QRect(x + 6, y + 4, w + 14, h + 6));
    // The left middle handle dragged past the right edge: a picture of a few pixels, not
    // a negative one.
    const QPoint leftMiddle(origin.x() + x2, origin.y() + y2 + h2 / 2);
    drag(leftMiddle, leftMiddle + QPoint(500, 0));
    mCell.GetFloatImagePos(0, seal, x2, y2, w2, h2);
    EXPECT_GE(w2, 4);
    EXPECT_EQ(x2 + w2, x + w + 20);
    mCell.Undo();
    mCell.Undo();
    mCell.Undo();
    mCell.GetFloatImagePos(0, seal, x2, y2, w2, h2);
    EXPECT_EQ(QRect(x2, y2, w2, h2), QRect(x, y, w, h)) << "three drags, three undo steps";

    // Ctrl+click adds the second picture; Delete takes both, one undo step.
    QStringList deleted;
    QObject::connect(mView.get(), &CellView::OnDelFloatImage,
                     [&](const QString &n) { deleted.append(n); });
    int sx = 0, sy = 0, sw = 0, sh = 0;
    mCell.GetFloatImagePos(0, stamp, sx, sy, sw, sh);
    mView->ensureVisible(2, 9);
    const QPoint stampCentre = mView->cellRectInViewport(1, 1).topLeft() + QPoint(sx + sw / 2, sy + sh / 2);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, mView->cellRectInViewport(1, 1).topLeft() + QPoint(x + w / 2, y + h / 2));
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, stampCentre);
    EXPECT_EQ(mView->GetSelectFloatImages(), (QStringList{seal, stamp}));
    EXPECT_EQ(mView->selectedFloatImage(), stamp);
    // Ctrl+click again takes one out.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, stampCentre);
    EXPECT_EQ(mView->GetSelectFloatImages(), QStringList{seal});
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, stampCentre);
    mCell.DiscardUndo();
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    EXPECT_EQ(deleted, (QStringList{seal, stamp}));
    EXPECT_EQ(mCell.GetFloatImagePos(0, seal, x2, y2, w2, h2), 0);
    EXPECT_EQ(mCell.GetFloatImagePos(0, stamp, x2, y2, w2, h2), 0);
    EXPECT_TRUE(mView->GetSelectFloatImages().isEmpty());
    mCell.Undo();
    EXPECT_EQ(mCell.GetFloatImagePos(0, seal, x2, y2, w2, h2), 1);
    EXPECT_EQ(mCell.GetFloatImagePos(0, stamp, x2, y2, w2, h2), 1);

    // A protected sheet: pictures may be selected, not moved, resized or deleted.
    mCell.ProtectSheet(0, QStringLiteral("pw"));
    mCell.DiscardUndo();
    const QPoint sealCentre = mView->cellRectInViewport(1, 1).topLeft() + QPoint(x + w / 2, y + h / 2);
    drag(sealCentre, sealCentre + QPoint(30, 30));
    EXPECT_EQ(mView->selectedFloatImage(), seal);
    drag(sealRect.bottomRight(), sealRect.bottomRight() + QPoint(30, 30));
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    EXPECT_EQ(mCell.GetFloatImagePos(0, seal, x2, y2, w2, h2), 1);
    EXPECT_EQ(QRect(x2, y2, w2, h2), QRect(x, y, w, h));
    EXPECT_FALSE(mCell.CanUndo());
    EXPECT_EQ(mView->CommandLastError(), QStringLiteral("表页已保护，不能修改!"));
}

// The view shows the page breaks while the document's page-break display is on.
TEST_F(ViewCommands, PageBreaksShowInTheView)
{
    mCell.SetColPageBreak(3, 0, true);
    const int x = mView->cellRectInViewport(3, 9).left();
    auto blueAt = [&] {
        const QImage shot = vp()->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 60 && c.green() < 120)
                ++n;
        }
        return n;
    };
    EXPECT_EQ(blueAt(), 0);
    mCell.ShowPageBreak(true);
    vp()->update();
    EXPECT_GT(blueAt(), 40);
}

// Hyperlinks open through the replaceable opener: web addresses as they are, files only when
// they exist, other schemes never.
TEST_F(ViewCommands, HyperlinksOpenOnCtrlClick)
{
    QList<QUrl> opened;
    CellView::hyperlinkOpener = [&](const QUrl &url) {
        opened.append(url);
        return true;
    };
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    struct Case
    {
        QString link;
        bool ok;
        QString url;    // what was opened
        QString error;
    };
    const QString missing = QStringLiteral("/no/such/folder/记录.pdf");
    const Case cases[] = {
        {QStringLiteral("https://example.org/a?b=1"), true, QStringLiteral("https://example.org/a?b=1"), {}},
        {QStringLiteral("www.example.org"), true, QStringLiteral("http://www.example.org"), {}},
        {QStringLiteral("mailto:clerk@example.org"), true, QStringLiteral("mailto:clerk@example.org"), {}},
        {file.fileName(), true, QUrl::fromLocalFile(file.fileName()).toString(), {}},
        {missing, false, {}, QStringLiteral("链接的文件不存在:") + missing},
        {QStringLiteral("D:\\资料\\图纸.dwg"), false, {},
         QStringLiteral("链接的文件不存在:D:\\资料\\图纸.dwg")},
        {QStringLiteral("javascript:alert(1)"), false, {}, QStringLiteral("无法打开链接:javascript:alert(1)")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.link.toStdString());
        opened.clear();
        mCell.SetCellHyperlink(2, 9, 0, k.link);
        EXPECT_EQ(mView->openHyperlink(2, 9, 0), k.ok);
        EXPECT_EQ(mView->CommandLastError(), k.error);
        EXPECT_EQ(opened.size(), k.ok ? 1 : 0);
        if (k.ok && !opened.isEmpty())
            EXPECT_EQ(opened.first().toString(), k.url);
    }
    // Ctrl+click opens it; a plain click only selects.
    mCell.SetCellHyperlink(2, 9, 0, QStringLiteral("https://example.org/"));
    opened.clear();
    const QPoint at = mView->cellRectInViewport(2, 9).center();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(opened.size(), 1);
    mCell.SetCellHyperlink(2, 9, 0, QString());
    EXPECT_FALSE(mView->openHyperlink(2, 9, 0));
    CellView::hyperlinkOpener = nullptr;
}
