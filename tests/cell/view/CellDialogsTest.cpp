// The control's smaller dialogs: what each passes to the engine, what it refuses, and that
// what it writes is one undo step. Tests that need an engine operation still to come are
// skipped while that operation does nothing.
#include "cell/TCell.h"
#include "cell/model/CellData.h"
#include "cell/model/CellStyle.h"
#include "cell/view/BackImageDialog.h"
#include "cell/view/BarcodeDialog.h"
#include "cell/view/CellImageDialog.h"
#include "cell/view/CellView.h"
#include "cell/view/ColorButton.h"
#include "cell/view/DialogUndoStep.h"
#include "cell/view/DrawLineDialog.h"
#include "cell/view/FillSeriesDialog.h"
#include "cell/view/FindReplaceDialog.h"
#include "cell/view/FormulaWizardDialog.h"
#include "cell/view/HyperlinkDialog.h"
#include "cell/view/PictureFileCheck.h"
#include "cell/view/SortSheetsDialog.h"
#include "cell/view/SystemSymbolDialog.h"
#include "platform/MessageRecorder.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::cell;

namespace {

// Sheet 0 is 8 columns by 12 rows: A1 holds a longer text that contains the search text, B1 holds
// other text, and A2 and the read-only B2 hold the search text itself. A second 5 by 5 sheet holds
// the same text in C3. History and the modified flag are cleared, so each test starts with nothing
// to undo.
class CellDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mCell.SetCols(8, 0);
        mCell.SetRows(12, 0);
        mCell.SetCellString(1, 1, 0, QStringLiteral("混凝土强度"));
        mCell.SetCellString(2, 1, 0, QStringLiteral("C30"));
        mCell.SetCellString(1, 2, 0, QStringLiteral("混凝土"));
        mCell.SetCellString(2, 2, 0, QStringLiteral("混凝土"));
        mCell.SetCellInput(2, 2, 0, InputReadOnly);
        // This adds the second sheet that the all-sheets searches and sheet sorting walk through.
        mCell.InsertSheet(1, 1);
        mCell.SetSheetLabel(0, QStringLiteral("第一页"));
        mCell.SetSheetLabel(1, QStringLiteral("第二页"));
        mCell.SetCols(5, 1);
        mCell.SetRows(5, 1);
        mCell.SetCellString(3, 3, 1, QStringLiteral("混凝土"));
        mCell.SetCurSheet(0);
        // Clearing history after the setup edits means the first Undo in a test can only remove
        // what the test itself did.
        mCell.DiscardUndo();
        mCell.SetModified(false);
        // The view is built after the document is filled, then shown with events processed, so the
        // dialogs find a laid-out widget and a current cell.
        mView = std::make_unique<CellView>(&mCell);
        mView->resize(700, 400);
        mView->show();
        QApplication::processEvents();
        // mBefore is the state that expectUndoneWhole compares against after one Undo.
        mBefore = mCell.SaveToBuffer();
    }

    // Moves the current cell (not an edit) and takes the document as the state to come back to.
    void at(int col, int row, int col2 = 0, int row2 = 0)
    {
        // Moving is not an edit, yet the buffer is taken again afterwards because the saved
        // document includes the current cell and selection.
        mView->moveTo(col, row);
        // A col2 of 0 means no range: only the current cell moves.
        if (col2 > 0)
            mView->setSelection(CellRange{col, row, col2, row2});
        mBefore = mCell.SaveToBuffer();
    }

    // Checks that a dialog's write is exactly one undo step: one Undo empties the history and
    // brings back the bytes taken by SetUp or at().
    void expectUndoneWhole()
    {
        ASSERT_TRUE(mCell.CanUndo());
        mCell.Undo();
        EXPECT_FALSE(mCell.CanUndo()) << "more than one undo step";
        EXPECT_EQ(mCell.SaveToBuffer(), mBefore);
    }

    // Runs `act` on the modal dialog that opens next, then presses its OK button.
    template <typename Dialog, typename Act>
    static void onNextDialog(Act act, bool ok = true)
    {
        // The lambda is queued on a zero timer so it runs inside the dialog's own event loop once
        // the caller opens the dialog with its blocking call.
        QTimer::singleShot(0, [act, ok] {
            // The dialog is found as the active modal widget; no dialog, or one of another type,
            // fails here.
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
            // act may have closed the dialog itself, in which case there is nothing left to press.
            if (!dialog->isVisible())
                return;
            if (ok)
                dialog->template findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            // If OK was refused, or ok is false (which acts as cancel), the dialog is still open,
            // and reject closes it so the blocking call returns instead of hanging the test.
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    // Writes a plain PNG of the given size into the temporary folder and returns its path, for
    // dialogs that need a real picture file.
    QString picture(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = mDir.file(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    TCell mCell;
    std::unique_ptr<CellView> mView;
    QByteArray mBefore;
    // Messages the dialogs show go to the recorder while mService lives, so tests read them with
    // texts() and last() instead of a box blocking the run. mRecorder is declared first, so it is
    // built before the service that points to it and destroyed after it.
    MessageRecorder mRecorder;
    ScopedMessageService mService{&mRecorder};
    test::TempDir mDir;
};

// The undo step of a dialog: nothing recorded leaves nothing behind, an edit (also one inside
// an engine operation's own group) stays, and undoes whole.
TEST_F(CellDialogsTest, DialogUndoStepKeepsEditsAndDropsEmptySteps)
{
    {
        // A step with no edits finishes false and leaves neither history nor the modified flag
        // behind.
        DialogUndoStep step(&mCell, QStringLiteral("nothing"));
        EXPECT_FALSE(step.finish());
    }
    EXPECT_FALSE(mCell.CanUndo());
    EXPECT_FALSE(mCell.IsModified());
    {
        DialogUndoStep step(&mCell, QStringLiteral("grouped"));
        // An engine group nested inside the step must not become a separate entry:
        // expectUndoneWhole below checks that one Undo removes both strings.
        mCell.BeginUndoGroup(QStringLiteral("engine"));
        mCell.SetCellString(1, 5, 0, QStringLiteral("一"));
        mCell.EndUndoGroup();
        mCell.SetCellString(2, 5, 0, QStringLiteral("二"));
        EXPECT_TRUE(step.finish());
    }
    EXPECT_EQ(mCell.GetCellString(1, 5, 0), QStringLiteral("一"));
    EXPECT_EQ(mCell.GetCellString(2, 5, 0), QStringLiteral("二"));
    expectUndoneWhole();
}

// Find and replace ------------------------------------------------------------------------

TEST_F(CellDialogsTest, FindPassesItsOptionsAndRefusesEmptyText)
{
    at(1, 1);
    // true opens the replace form with its own title; false, further down, opens find only, with
    // the replace field hidden.
    FindReplaceDialog dialog(mView.get(), true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("替换"));
    // The current cell's text is what it looks for first.
    EXPECT_EQ(dialog.findEdit()->text(), QStringLiteral("混凝土强度"));
    dialog.matchCaseBox()->setChecked(true);
    dialog.wholeCellBox()->setChecked(true);
    dialog.allSheetsBox()->setChecked(true);
    dialog.byColumnsBox()->setChecked(true);
    const FindOptions o = dialog.options();
    EXPECT_EQ(o.text, QStringLiteral("混凝土强度"));
    EXPECT_TRUE(o.matchCase && o.wholeCell && o.allSheets && o.byColumns);
    EXPECT_FALSE(o.inFormulas);

    // The five messages come in call order: two for empty text from findNext and replaceAll, then
    // three not-found messages quoting the text, from findNext, findAll and replaceAll.
    dialog.findEdit()->clear();
    EXPECT_FALSE(dialog.findNext());
    EXPECT_EQ(dialog.replaceAll(), 0);
    dialog.findEdit()->setText(QStringLiteral("钢筋"));
    EXPECT_FALSE(dialog.findNext());
    EXPECT_EQ(dialog.findAll(), 0);
    EXPECT_EQ(dialog.replaceAll(), 0);
    EXPECT_EQ(mRecorder.texts(),
              (QStringList{QStringLiteral("请输入查找内容"), QStringLiteral("请输入查找内容"),
                           QStringLiteral("找不到\"钢筋\""), QStringLiteral("找不到\"钢筋\""),
                           QStringLiteral("找不到\"钢筋\"")}));
    // finish returns how many steps were kept; with nothing replaced it is 0 and no history
    // appears.
    EXPECT_EQ(dialog.finish(), 0);
    EXPECT_FALSE(mCell.CanUndo());

    FindReplaceDialog find(mView.get(), false);
    EXPECT_EQ(find.windowTitle(), QStringLiteral("查找"));
    EXPECT_FALSE(find.replaceEdit()->isVisibleTo(&find));
}

TEST_F(CellDialogsTest, FindNextWalksTheMatchesAcrossSheets)
{
    FindOptions probe;
    probe.text = QStringLiteral("混凝土");
    if (mCell.FindAll(probe).isEmpty())
        GTEST_SKIP() << "TCell::FindAll is not built yet";
    at(1, 1);
    FindReplaceDialog dialog(mView.get(), false);
    dialog.findEdit()->setText(QStringLiteral("混凝土"));
    dialog.allSheetsBox()->setChecked(true);
    // Row by row from the current cell: B1 is not a match, A2, B2, then the second sheet.
    QList<FoundCell> visited;
    // Four calls visit all four matches and wrap around: A2, B2, the second sheet's C3, then back
    // to A1 on the first sheet, which is why the selection ends on A1.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(dialog.findNext());
        visited.append(FoundCell{mCell.GetCurSheet(), mCell.GetCurrentCol(), mCell.GetCurrentRow()});
    }
    EXPECT_EQ(visited, (QList<FoundCell>{{0, 1, 2}, {0, 2, 2}, {1, 3, 3}, {0, 1, 1}}));
    EXPECT_EQ(mView->selection(), (CellRange{1, 1, 1, 1}));
    // findAll lists from the start of the book rather than from the current cell, so the second
    // sheet's C3 is its fourth row.
    EXPECT_EQ(dialog.findAll(), 4);
    EXPECT_EQ(dialog.resultList()->count(), 4);
    EXPECT_TRUE(dialog.resultList()->item(3)->text().startsWith(QStringLiteral("第二页  C3")));
    // Searching and moving between matches records no undo step.
    EXPECT_FALSE(mCell.CanUndo());
}

TEST_F(CellDialogsTest, ReplaceSkipsReadOnlyCellsAndIsOneUndoStep)
{
    FindOptions probe;
    probe.text = QStringLiteral("混凝土");
    if (mCell.FindAll(probe).isEmpty())
        GTEST_SKIP() << "TCell::FindAll is not built yet";
    // A2 is current and matches, so the first replaceOne works on it without searching.
    at(1, 2);
    FindReplaceDialog dialog(mView.get(), true);
    dialog.findEdit()->setText(QStringLiteral("混凝土"));
    dialog.replaceEdit()->setText(QStringLiteral("砼"));
    // The current cell matches: replaced, and the next match becomes current.
    EXPECT_TRUE(dialog.replaceOne());
    EXPECT_EQ(mCell.GetCellString(1, 2, 0), QStringLiteral("砼"));
    // B2 is read-only: kept.
    EXPECT_FALSE(dialog.replaceOne());
    EXPECT_EQ(mCell.GetCellString(2, 2, 0), QStringLiteral("混凝土"));
    dialog.allSheetsBox()->setChecked(true);
    // With all sheets on, the remaining matches are A1, B2 and C3. B2 is read-only, so only two
    // are replaced, and in A1 the text after the match is kept.
    EXPECT_EQ(dialog.replaceAll(), 2);  // A1 and the second sheet's C3
    EXPECT_EQ(mCell.GetCellString(1, 1, 0), QStringLiteral("砼强度"));
    EXPECT_EQ(mCell.GetCellString(3, 3, 1), QStringLiteral("砼"));
    EXPECT_EQ(mCell.GetCellString(2, 2, 0), QStringLiteral("混凝土"));
    EXPECT_EQ(mRecorder.last().text, QStringLiteral("全部替换完成，共替换 2 个单元格"));
    // finish reports one step kept, although three cells changed through separate calls.
    EXPECT_EQ(dialog.finish(), 1);
    // Undo is compared on whole buffers, which include the current sheet and cell, so these are
    // put back to where at() took mBefore.
    mCell.SetCurSheet(0);
    mView->moveTo(1, 2);
    expectUndoneWhole();

    // With the whole workbook read-only, replaceAll changes nothing and says so.
    mCell.WorkbookReadonly = true;
    FindReplaceDialog readOnly(mView.get(), true);
    readOnly.findEdit()->setText(QStringLiteral("混凝土"));
    EXPECT_EQ(readOnly.replaceAll(), 0);
    EXPECT_EQ(mRecorder.last().text, QStringLiteral("不能修改只读表格!"));
}

// Fill series ------------------------------------------------------------------------------

TEST_F(CellDialogsTest, FillSeriesRefusesWhatIsNotANumber)
{
    // Column C, rows 1 to 6: a selection taller than wide.
    at(3, 1, 3, 6);
    FillSeriesDialog dialog(&mCell);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("序列填充"));
    // A selection taller than wide fills down its columns.
    EXPECT_EQ(dialog.directionGroup()->checkedId(), 0);
    EXPECT_EQ(dialog.typeGroup()->checkedId(), 0);
    // The text, then 1e400 (beyond the range of a double), are refused as step values, and a
    // non-number stop value is refused too; each gives its message and no undo step.
    dialog.stepEdit()->setText(QStringLiteral("abc"));
    EXPECT_EQ(dialog.apply(), 0);
    dialog.stepEdit()->setText(QStringLiteral("1e400"));
    EXPECT_EQ(dialog.apply(), 0);
    dialog.stepEdit()->setText(QStringLiteral("2"));
    dialog.stopEdit()->setText(QStringLiteral("十"));
    EXPECT_EQ(dialog.apply(), 0);
    EXPECT_EQ(mRecorder.texts(), (QStringList{QStringLiteral("步长值必须是数字"),
                                              QStringLiteral("步长值必须是数字"),
                                              QStringLiteral("终止值必须是数字")}));
    EXPECT_FALSE(mCell.CanUndo());
    // Row 4, columns 1 to 6: wider than tall.
    at(1, 4, 6, 4);
    FillSeriesDialog wide(&mCell);
    EXPECT_EQ(wide.directionGroup()->checkedId(), 1);
}

TEST_F(CellDialogsTest, FillSeriesFillsTheSelection)
{
    // C1 starts the series at 1.
    mCell.SetCellDouble(3, 1, 0, 1);
    mCell.DiscardUndo();
    at(3, 1, 3, 6);
    FillSeriesDialog dialog(&mCell);
    dialog.stepEdit()->setText(QStringLiteral("2"));
    dialog.stopEdit()->setText(QStringLiteral("6"));
    const int changed = dialog.apply();
    if (!changed && mCell.GetCellString(3, 2, 0).isEmpty())
        GTEST_SKIP() << "TCell::FillSerial is not built yet";
    EXPECT_EQ(changed, 1);
    // From C1 = 1 with step 2 and stop 6: C2 = 3, C3 = 5, and C4 would be 7, past the stop, so it
    // stays empty.
    EXPECT_EQ(mCell.GetCellDouble(3, 2, 0), 3);
    EXPECT_EQ(mCell.GetCellDouble(3, 3, 0), 5);
    EXPECT_EQ(mCell.GetCellString(3, 4, 0), QString());  // 7 is past the stop value
    expectUndoneWhole();
}

// System symbols ---------------------------------------------------------------------------

TEST_F(CellDialogsTest, SymbolsAreSingleCharactersAndGoIntoTheCell)
{
    // Collects every page's symbols so that a set of expected signs can be looked up in one list.
    QStringList all;
    for (int page = 0; page < SystemSymbolDialog::pageCount(); ++page)
        all += SystemSymbolDialog::symbols(page);
    for (const char *wanted : {"℃", "㎡", "㎜", "Φ", "±", "×", "÷", "≤", "≥", "≠", "‰", "°",
                               "①", "⑳", "Ⅻ", "α", "Ω"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(wanted))) << wanted;
    // Each symbol must be a single code point, so a character outside the basic plane still counts
    // as one even though it takes two UTF-16 units.
    for (const QString &symbol : std::as_const(all))
        EXPECT_EQ(symbol.toUcs4().size(), 1) << symbol.toStdString();

    at(1, 3);
    onNextDialog<SystemSymbolDialog>([](SystemSymbolDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("插入系统符号"));
        // An out-of-range position is refused; position (1, 0, 0) gives the ℃ sign checked below.
        EXPECT_FALSE(d->choose(1, 99, 0));
        ASSERT_TRUE(d->choose(1, 0, 0));
        EXPECT_EQ(d->symbol(), QStringLiteral("℃"));
    });
    // InsertSpecialCharDlg returns 1 when the chosen symbol is written into the current cell, A3.
    EXPECT_EQ(mView->InsertSpecialCharDlg(), 1);
    EXPECT_EQ(mCell.GetCellString(1, 3, 0), QStringLiteral("℃"));
    expectUndoneWhole();

    // Cancel writes nothing; a read-only cell is refused before the dialog opens.
    onNextDialog<SystemSymbolDialog>([](SystemSymbolDialog *d) { d->choose(0, 0, 0); }, false);
    // With ok false the queued lambda rejects the dialog, so the call returns 0 and the cell keeps
    // its symbol.
    EXPECT_EQ(mView->InsertSpecialCharDlg(), 0);
    at(2, 2);
    // B2 is read-only, so the dialog never opens, which is why no onNextDialog is queued for this
    // call.
    EXPECT_EQ(mView->InsertSpecialCharDlg(), 0);
    EXPECT_EQ(mRecorder.last().text, QStringLiteral("不能修改只读单元格!"));
    EXPECT_FALSE(mCell.CanUndo());
}

// Hyperlinks -------------------------------------------------------------------------------

TEST_F(CellDialogsTest, HyperlinksAreCheckedBeforeTheyAreStored)
{
    const QString file = mDir.write(QStringLiteral("验收记录.pdf"), "%PDF-1.4");
    struct Case { QString typed; QString stored; };
    // Each case pairs typed text with what checkedLink stores: a bare www host is trimmed and
    // given http, existing files stay as typed, and a script link, missing files and text with a
    // line break are refused with an empty result.
    const Case cases[] = {
        {QStringLiteral("https://example.cn/规范"), QStringLiteral("https://example.cn/规范")},
        {QStringLiteral(" www.example.cn "), QStringLiteral("http://www.example.cn")},
        {QStringLiteral("mailto:qa@example.cn"), QStringLiteral("mailto:qa@example.cn")},
        {file, file},
        {QStringLiteral("file://") + file, QStringLiteral("file://") + file},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {mDir.file(QStringLiteral("没有.pdf")), QString()},
        {QStringLiteral("file:///没有/这个.doc"), QString()},
        {QStringLiteral("http://a\nb"), QString()},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(HyperlinkDialog::checkedLink(c.typed, &error), c.stored) << c.typed.toStdString();
        // An error is reported exactly when nothing is stored.
        EXPECT_EQ(error.isEmpty(), !c.stored.isEmpty()) << c.typed.toStdString();
    }
    QString error;
    HyperlinkDialog::checkedLink(mDir.file(QStringLiteral("没有.pdf")), &error);
    EXPECT_TRUE(error.startsWith(QStringLiteral("链接的文件不存在:\n")));

    at(1, 3);
    // The recorder answers the file chooser that browse opens with the temporary PDF.
    mRecorder.answerFile(file);
    onNextDialog<HyperlinkDialog>([](HyperlinkDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("超级链接"));
        // A3 has no link yet, so remove is disabled.
        EXPECT_FALSE(d->removeButton()->isEnabled());
        d->browseButton()->click();
    });
    EXPECT_EQ(mView->HyperlinkDlg(), 1);
    // Native separators are turned into forward slashes before comparing, since the stored path
    // may use the platform's own.
    EXPECT_EQ(QDir::fromNativeSeparators(mCell.GetCellHyperlink(1, 3, 0)), file);
    expectUndoneWhole();

    // A refused link keeps the dialog open and writes nothing; removing takes the link away.
    mCell.SetCellHyperlink(1, 3, 0, QStringLiteral("http://old.cn"));
    mCell.DiscardUndo();
    mBefore = mCell.SaveToBuffer();
    // Built directly on the cell without being shown; apply and removeLink are called like the
    // buttons would be.
    HyperlinkDialog dialog(&mCell, 1, 3, 0);
    EXPECT_EQ(dialog.linkEdit()->text(), QStringLiteral("http://old.cn"));
    dialog.linkEdit()->setText(QStringLiteral("ftp:"));
    // A bare scheme is refused: apply returns 0 and the old link stays.
    EXPECT_EQ(dialog.apply(), 0);
    EXPECT_EQ(mCell.GetCellHyperlink(1, 3, 0), QStringLiteral("http://old.cn"));
    EXPECT_EQ(dialog.removeLink(), 1);
    EXPECT_EQ(mCell.GetCellHyperlink(1, 3, 0), QString());
    expectUndoneWhole();
}

// Pictures ---------------------------------------------------------------------------------

TEST_F(CellDialogsTest, PictureFilesAreCheckedBeforeTheyAreRead)
{
    struct Case { QString file; QString messageStart; };
    // One byte over the size limit and starting with the PNG signature, so the file fails only on
    // size, not on type.
    QByteArray big(int(PictureFileCheck::kMaxBytes) + 1, '\0');
    big.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8));
    const Case cases[] = {
        {picture(QStringLiteral("好.png"), 40, 30), QString()},
        {mDir.write(QStringLiteral("假.png"), "not a picture at all"),
         QStringLiteral("不是可以识别的图片文件")},
        {mDir.file(QStringLiteral("无.png")), QStringLiteral("图片文件不存在")},
        {mDir.write(QStringLiteral("大.png"), big), QStringLiteral("图片文件太大")},
        {picture(QStringLiteral("宽.png"), PictureFileCheck::kMaxSide + 1, 2),
         QStringLiteral("图片太大")},
    };
    for (const Case &c : cases) {
        QString error;
        // check returns true only for the case with no expected message; since every string starts
        // with an empty one, that case checks only the return value.
        EXPECT_EQ(PictureFileCheck::check(c.file, &error), c.messageStart.isEmpty())
            << c.file.toStdString();
        EXPECT_TRUE(error.startsWith(c.messageStart)) << error.toStdString();
    }
}

TEST_F(CellDialogsTest, BackgroundPictureIsAddedAndRemoved)
{
    at(1, 1);
    // The image count before any insertion; the new background is expected at this index, the end
    // of the list.
    const int images = mCell.GetImageCount();
    BackImageDialog refused(&mCell, 0);
    // A file that is not a picture is refused by setFile, and apply then adds no image.
    EXPECT_FALSE(refused.setFile(mDir.write(QStringLiteral("x.jpg"), "garbage")));
    EXPECT_EQ(refused.apply(), 0);
    EXPECT_EQ(mCell.GetImageCount(), images);
    EXPECT_TRUE(mRecorder.last().text.startsWith(QStringLiteral("不是可以识别的图片文件")));

    mRecorder.answerFile(picture(QStringLiteral("背景.png"), 64, 48));
    onNextDialog<BackImageDialog>([](BackImageDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("表格背景图片"));
        // The choose-picture button is found by its text and clicked; the recorder answers its
        // file chooser with the 64 by 48 picture.
        for (auto *b : d->findChildren<QPushButton *>())
            if (b->text().startsWith(QStringLiteral("选择图片")))
                b->click();
    });
    EXPECT_EQ(mView->SetGridBackImageDlg(), 1);
    EXPECT_EQ(mCell.GetImageCount(), images + 1);
    if (mCell.GetGridBackImage(0) < 0)
        GTEST_SKIP() << "TCell::SetGridBackImage is not built yet";
    EXPECT_EQ(mCell.GetGridBackImage(0), images);
    // The background is kept as the new starting state, so undoing the clear must bring it back.
    mCell.DiscardUndo();
    mBefore = mCell.SaveToBuffer();
    BackImageDialog clear(&mCell, 0);
    clear.clearBackground();
    EXPECT_EQ(clear.apply(), 1);
    // After clearBackground and apply, the sheet's background index reads -1.
    EXPECT_EQ(mCell.GetGridBackImage(0), -1);
    expectUndoneWhole();
}

TEST_F(CellDialogsTest, CellPictureGoesToTheMergedAreasTopLeft)
{
    // C4:D5 is merged and D5, its bottom-right cell, is made current, to check that the picture
    // lands on C4.
    mCell.MergeCells(3, 4, 4, 5, 0);
    mCell.DiscardUndo();
    at(4, 5);
    mRecorder.answerFile(picture(QStringLiteral("印章.png"), 30, 30));
    onNextDialog<CellImageDialog>([](CellImageDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("单元格图片"));
        // Preset for a cell without a picture: fitted, centred.
        EXPECT_EQ(d->styleGroup()->checkedId(), int(CellImageDialog::Fit));
        EXPECT_EQ(d->horizontalGroup()->checkedId(), 2);
        for (auto *b : d->findChildren<QPushButton *>())
            if (b->text().startsWith(QStringLiteral("选择图片")))
                b->click();
        // The options are changed after the file is chosen, and the stored values must match them.
        d->styleGroup()->button(CellImageDialog::Stretch)->setChecked(true);
        d->horizontalGroup()->button(3)->setChecked(true);
        d->verticalGroup()->button(1)->setChecked(true);
    });
    EXPECT_EQ(mView->SetCellImageDlg(), 1);
    int index = -1, style = 0, halign = 0, valign = 0;
    mCell.GetCellImage(3, 4, 0, index, style, halign, valign);
    EXPECT_EQ(index, mCell.GetImageCount() - 1);
    EXPECT_EQ(style, int(CellImageDialog::Stretch));
    EXPECT_EQ(halign, 3);
    EXPECT_EQ(valign, 1);
    // D5 itself gets no picture.
    EXPECT_EQ(mCell.GetCellImageIndex(4, 5, 0), -1);
    expectUndoneWhole();
    // After the undo check, Redo brings the picture back and its history is dropped, so the
    // dialogs below start from it.
    mCell.Redo();
    mCell.DiscardUndo();
    mBefore = mCell.SaveToBuffer();

    // Preset from the cell's picture; a new style keeps its image; removing takes it away.
    CellImageDialog again(&mCell, 3, 4, 0);
    EXPECT_EQ(again.styleGroup()->checkedId(), int(CellImageDialog::Stretch));
    EXPECT_EQ(again.verticalGroup()->checkedId(), 1);
    again.styleGroup()->button(CellImageDialog::Natural)->setChecked(true);
    EXPECT_EQ(again.apply(), 1);
    // Changing only the style keeps the same image index: no new image is added.
    EXPECT_EQ(mCell.GetCellImageIndex(3, 4, 0), index);
    CellImageDialog remove(&mCell, 3, 4, 0);
    EXPECT_EQ(remove.removePicture(), 1);
    EXPECT_EQ(mCell.GetCellImageIndex(3, 4, 0), -1);

    // No picture chosen for a cell without one: OK is refused.
    CellImageDialog empty(&mCell, 5, 5, 0);
    // E5 has no picture and none was chosen, so OK shows a message instead of writing.
    empty.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(mRecorder.last().text, QStringLiteral("请选择图片文件"));
}

// Lines ------------------------------------------------------------------------------------

TEST_F(CellDialogsTest, DrawLineDrawsAndErasesOverTheSelection)
{
    // Each choice of lines names the same lines to DrawGridLine and to ClearGridLine.
    const int draw[8] = {4, 5, 0, 1, 2, 3, 6, 7};
    // drawType and eraseType turn each of the eight line choices into the code passed to
    // DrawGridLine and ClearGridLine; for example, choice 0 is 4 for drawing and 0 for erasing.
    const int erase[8] = {0, 1, 2, 4, 3, 5, 6, 7};
    for (int lines = 0; lines < 8; ++lines) {
        EXPECT_EQ(DrawLineDialog::drawType(lines), draw[lines]);
        EXPECT_EQ(DrawLineDialog::eraseType(lines), erase[lines]);
    }

    // The dialog works on the selection B3:C4.
    at(2, 3, 3, 4);
    DrawLineDialog dialog(&mCell);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("画线/抹线"));
    dialog.linesGroup()->button(DrawLineDialog::Outline)->setChecked(true);
    // The style is picked by its item data, 4, which then appears as the border code on the outer
    // edges.
    dialog.styleBox()->setCurrentIndex(dialog.styleBox()->findData(4));
    dialog.colorButton()->setColor(0x0000FF);
    EXPECT_EQ(dialog.apply(), 1);
    EXPECT_EQ(mCell.GetCellBorder(2, 3, 0, BorderLeft), 4);
    EXPECT_EQ(mCell.GetCellBorder(2, 3, 0, BorderTop), 4);
    EXPECT_EQ(mCell.GetCellBorder(3, 4, 0, BorderRight), 4);
    EXPECT_EQ(mCell.GetCellBorder(3, 4, 0, BorderBottom), 4);
    EXPECT_EQ(mCell.GetCellBorder(2, 3, 0, BorderRight), 0);  // inside lines stay empty
    // GetColor turns the stored colour index back into the colour value, so the check is on the
    // colour and not on the index.
    EXPECT_EQ(mCell.GetColor(mCell.GetCellBorderColor(2, 3, 0, BorderLeft)), 0x0000FF);
    expectUndoneWhole();

    // Lines are drawn over B3:C4 with style 2 and taken as the state to return to; after only the
    // top is erased, the left edge keeps style 2.
    mCell.DrawGridLine(2, 3, 3, 4, 4, 2, -1);
    mCell.DiscardUndo();
    mBefore = mCell.SaveToBuffer();
    DrawLineDialog eraser(&mCell);
    // Button 1 of the action group switches the dialog from drawing to erasing.
    eraser.actionGroup()->button(1)->setChecked(true);
    eraser.linesGroup()->button(DrawLineDialog::Top)->setChecked(true);
    if (!eraser.apply())
        GTEST_SKIP() << "TCell::ClearGridLine is not built yet";
    EXPECT_EQ(mCell.GetCellBorder(2, 3, 0, BorderTop), 0);
    EXPECT_EQ(mCell.GetCellBorder(3, 4, 0, BorderTop), 0);
    EXPECT_EQ(mCell.GetCellBorder(2, 3, 0, BorderLeft), 2);
    expectUndoneWhole();
}

// Barcodes ---------------------------------------------------------------------------------

TEST_F(CellDialogsTest, BarcodeRefusalsInsertNothing)
{
    at(1, 4);
    BarcodeDialog dialog(&mCell, 1, 4, 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("插入条形码"));
    QStringList kinds;
    for (int i = 0; i < dialog.kindBox()->count(); ++i)
        kinds << dialog.kindBox()->itemText(i);
    // The dialog offers four barcode kinds.
    EXPECT_EQ(kinds.size(), 4);
    // Text of only spaces counts as empty.
    dialog.textEdit()->setText(QStringLiteral("   "));
    EXPECT_EQ(dialog.apply(), 0);
    EXPECT_EQ(mRecorder.last().text, QStringLiteral("请输入条形码内容"));
    // EAN-13 takes digits only: the encoder's reason, nothing inserted.
    dialog.kindBox()->setCurrentIndex(2);
    dialog.textEdit()->setText(QStringLiteral("ABC"));
    // Clicking OK with text the encoder rejects leaves the dialog's result at 0, shows the
    // encoder's message and leaves the buffer unchanged.
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(mRecorder.last().text.startsWith(QStringLiteral("不能生成条形码")));
    EXPECT_EQ(mCell.SaveToBuffer(), mBefore);
    EXPECT_FALSE(mCell.CanUndo());
}

TEST_F(CellDialogsTest, BarcodeGoesIntoTheCell)
{
    at(1, 4);
    onNextDialog<BarcodeDialog>([](BarcodeDialog *d) {
        d->kindBox()->setCurrentIndex(0);
        d->textEdit()->setText(QStringLiteral("LUMORA-2026"));
    });
    const int changed = mView->WzdBarCodeDlg();
    if (!changed && mCell.GetCellImageIndex(1, 4, 0) < 0)
        GTEST_SKIP() << "TCell::InsertBarcode is not built yet";
    EXPECT_EQ(changed, 1);
    // The barcode is stored as the cell's picture, so the cell now has an image index.
    EXPECT_GE(mCell.GetCellImageIndex(1, 4, 0), 0);
    expectUndoneWhole();
}

// Formulas ---------------------------------------------------------------------------------

TEST_F(CellDialogsTest, FormulaWizardChecksBeforeItStores)
{
    // Every function the wizard lists must be known to check: a call with one argument may fail
    // for other reasons, but never as an unknown function.
    for (const QString &name : FormulaWizardDialog::functionNames())
        EXPECT_TRUE(FormulaWizardDialog::check(QStringLiteral("=%1(1)").arg(name)).isEmpty()
                    || !FormulaWizardDialog::check(QStringLiteral("=%1(1)").arg(name))
                            .contains(QStringLiteral("未知的函数")))
            << name.toStdString();
    struct Case { const char *formula; bool ok; };
    // Formulas pass with or without a leading '=', in lower case, with a function-like name inside
    // a string, and empty; an unclosed bracket, an unknown function and two operators in a row
    // fail.
    for (Case c : {Case{"=SUM(A1:A3)*2", true}, Case{"round(C1, 2)", true},
                   Case{"=\"FOO(\"&A1", true}, Case{"", true}, Case{"=SUM(A1", false},
                   Case{"=FOO(1)", false}, Case{"=1+*2", false}}) {
        const QString error = FormulaWizardDialog::check(QString::fromUtf8(c.formula));
        EXPECT_EQ(error.isEmpty(), c.ok) << c.formula << ": " << error.toStdString();
        if (!c.ok)
            EXPECT_TRUE(error.startsWith(QStringLiteral("公式有错误\n"))) << c.formula;
    }

    // C1 = 4 and C2 = 5 are the values the new formula sums.
    mCell.SetCellDouble(3, 1, 0, 4);
    mCell.SetCellDouble(3, 2, 0, 5);
    mCell.SetFormula(3, 3, 0, QStringLiteral("C1+1"));
    mCell.DiscardUndo();
    at(3, 3);
    onNextDialog<FormulaWizardDialog>([](FormulaWizardDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("公式输入"));
        // The wizard shows the stored formula with '=' in front.
        EXPECT_EQ(d->formulaEdit()->text(), QStringLiteral("=C1+1"));
        d->formulaEdit()->setText(QStringLiteral("="));
        d->formulaEdit()->setCursorPosition(1);
        // insertFunction takes an index into functionNames and leaves the cursor inside the
        // brackets, which is why the insert below lands between them.
        d->insertFunction(int(FormulaWizardDialog::functionNames().indexOf(QStringLiteral("SUM"))));
        EXPECT_EQ(d->formulaEdit()->text(), QStringLiteral("=SUM()"));
        d->formulaEdit()->insert(QStringLiteral("C1:C2"));
        EXPECT_EQ(d->formulaEdit()->text(), QStringLiteral("=SUM(C1:C2)"));
    });
    EXPECT_EQ(mView->FormulaWizard(3, 3), 1);
    // The formula is stored without '=' and recalculated at once: 4 + 5 = 9.
    EXPECT_EQ(mCell.GetFormula(3, 3, 0), QStringLiteral("SUM(C1:C2)"));
    EXPECT_EQ(mCell.GetCellDouble(3, 3, 0), 9);
    expectUndoneWhole();

    // A wrong formula is told and kept out; the dialog stays open.
    onNextDialog<FormulaWizardDialog>([](FormulaWizardDialog *d) {
        d->formulaEdit()->setText(QStringLiteral("=SUM(C1"));
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(d->isVisible());
    });
    // OK was refused, so onNextDialog's reject closed the dialog and the call returns 0, leaving
    // the old formula.
    EXPECT_EQ(mView->FormulaWizard(3, 3), 0);
    EXPECT_TRUE(mRecorder.last().text.startsWith(QStringLiteral("公式有错误\n")));
    EXPECT_EQ(mCell.GetFormula(3, 3, 0), QStringLiteral("C1+1"));

    // Read-only cells and tables are refused before the dialog opens.
    EXPECT_EQ(mView->FormulaWizard(2, 2), 0);
    EXPECT_EQ(mRecorder.last().text, QStringLiteral("不能修改只读单元格!"));
    mCell.WorkbookReadonly = true;
    EXPECT_EQ(mView->FormulaWizard(3, 3), 0);
    EXPECT_EQ(mRecorder.last().text, QStringLiteral("不能修改只读表格!"));
    EXPECT_FALSE(mCell.CanUndo());
}

// Sheet order ------------------------------------------------------------------------------

TEST_F(CellDialogsTest, SortSheetsMovesLabelsAndSheets)
{
    mCell.InsertSheet(2, 1);
    mCell.SetSheetLabel(2, QStringLiteral("第三页"));
    mCell.DiscardUndo();
    mView->moveTo(1, 1);
    mBefore = mCell.SaveToBuffer();
    SortSheetsDialog dialog(&mCell);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("表页排序"));
    EXPECT_EQ(dialog.sheetList()->currentRow(), 0);
    // The top row cannot move up; two moves down take the first label to the bottom, where a third
    // move is refused; then the new top row, the second label, moves down once.
    EXPECT_FALSE(dialog.moveSelected(-1));
    EXPECT_TRUE(dialog.moveSelected(1));
    EXPECT_TRUE(dialog.moveSelected(1));
    EXPECT_FALSE(dialog.moveSelected(1));
    dialog.sheetList()->setCurrentRow(0);
    EXPECT_TRUE(dialog.moveSelected(1));
    QStringList shown;
    for (int i = 0; i < dialog.sheetList()->count(); ++i)
        shown << dialog.sheetList()->item(i)->text();
    const QStringList order{QStringLiteral("第三页"), QStringLiteral("第二页"),
                            QStringLiteral("第一页")};
    EXPECT_EQ(shown, order);
    // Each move is recorded as a pair of positions, in the order made.
    EXPECT_EQ(dialog.moves(), (QList<QPair<int, int>>{{0, 1}, {1, 2}, {0, 1}}));
    const int changed = dialog.apply();
    if (!changed)
        GTEST_SKIP() << "TCell::MoveSheet is not built yet";
    QStringList labels;
    for (int i = 0; i < mCell.GetTotalSheets(); ++i)
        labels << mCell.GetSheetLabel(i);
    EXPECT_EQ(labels, order);
    // Sheet content travels with its label: the first sheet's A1 text is now on sheet index 2.
    EXPECT_EQ(mCell.GetCellString(1, 1, 2), QStringLiteral("混凝土强度"));
    expectUndoneWhole();
}

} // namespace
