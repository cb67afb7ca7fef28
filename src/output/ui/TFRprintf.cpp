/*
 * Builds a modeless print dialog whose controls are turned into a cell::PrintJob that is rendered
 * through cell::PrintOutput to a chosen printer, a PDF file or a preview window. Every action
 * first asks `tableSource` for the table shown at that moment, so the dialog can stay open while
 * the table changes. buildJob reads the printer, mode, range, background and copies controls;
 * preview, print and printOn hand that job and the book to the renderer. Scheme mode ties
 * loadScheme, mSchemeCells and mEb together: a failed load leaves printing disabled until another
 * mode is chosen. The preview window and its heap printer are owned through mPreview and torn down
 * by closePreview.
 */
#include "output/ui/TFRprintf.h"

#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/render/PrintOutput.h"
#include "cell/render/PrintScheme.h"
#include "cell/view/CellView.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora {

using cell::PrintJob;

namespace {

// Shown whenever an action finds no table, by buildJob, printOn, saveScheme and loadScheme alike.
const QString kNoTable = QStringLiteral("请先打开一个表格。");

// Scans every sheet's stored rows and stops at the first cell carrying the PrintHide flag; false
// for a book with no such cell, including one with no stored rows at all.
bool hasStoredPrintFlags(const cell::Book &book)
{
    for (int s = 0; s < book.sheetCount(); ++s)
        for (const cell::Sheet::Row &row : book.sheet(s)->storedRows())
            for (const cell::CellData &c : row)
                if (c.flag(cell::CellData::PrintHide))
                    return true;
    return false;
}

} // namespace

QString TFRprintf::pdfPrinterName()
{
    return QStringLiteral("打印到PDF文件");
}

TFRprintf::TFRprintf(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印表格"));
    setModal(false);
    setObjectName(QStringLiteral("TFRprintf"));

    // Layout is built top to bottom: printer row, mode group, range group, options, then the
    // button row.
    auto *layout = new QVBoxLayout(this);
    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("打印机:")));
    mPrinters = new QComboBox;
    mPrinters->setObjectName(QStringLiteral("Printers"));
    // The system's printers (none is no error: PDF is always offered, last).
    const QString current = QPrinterInfo::defaultPrinterName();
    mPrinters->addItems(QPrinterInfo::availablePrinterNames());
    mPrinters->addItem(pdfPrinterName());
    // Prefers the system default printer; when it is not in the list (findText gives -1), index 0
    // is used, which is the first system printer or, with none, the PDF entry.
    const int at = mPrinters->findText(current);
    mPrinters->setCurrentIndex(at >= 0 ? at : 0);
    printerRow->addWidget(mPrinters, 1);
    layout->addLayout(printerRow);

    auto *modeBox = new QGroupBox(QStringLiteral("套打设置"));
    auto *modeLayout = new QVBoxLayout(modeBox);
    mModes = new QButtonGroup(this);
    const QString modes[] = {QStringLiteral("打印全部"), QStringLiteral("套打印用户填写内容"),
                             QStringLiteral("套打当前选定单元格"), QStringLiteral("选择套打方案打印"),
                             QStringLiteral("按套打设置打印")};
    // Button id i equals the Mode value of the same label (0 PrintAll through 4 StoredFlags),
    // which lets mode() cast checkedId straight to Mode.
    for (int i = 0; i < 5; ++i) {
        auto *radio = new QRadioButton(modes[i]);
        mModes->addButton(radio, i);
        modeLayout->addWidget(radio);
    }
    mModes->button(PrintAll)->setChecked(true);
    modeLayout->addWidget(new QLabel(QStringLiteral("(不用关闭本窗口直接在表格中选取)")));
    auto *schemeRow = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存方案"));
    auto *load = new QPushButton(QStringLiteral("读入方案"));
    schemeRow->addWidget(save);
    schemeRow->addWidget(load);
    modeLayout->addLayout(schemeRow);
    layout->addWidget(modeBox);

    auto *rangeBox = new QGroupBox(QStringLiteral("打印范围"));
    auto *rangeLayout = new QVBoxLayout(rangeBox);
    mRanges = new QButtonGroup(this);
    auto *all = new QRadioButton(QStringLiteral("全部表页"));
    auto *cur = new QRadioButton(QStringLiteral("当前表页"));
    auto *listed = new QRadioButton(QStringLiteral("指定表页(1,3,5-7)"));
    mRanges->addButton(all, AllSheets);
    mRanges->addButton(cur, CurrentSheet);
    mRanges->addButton(listed, ListedSheets);
    // Current sheet is the starting range; buildJob treats any id other than AllSheets and
    // ListedSheets the same way.
    cur->setChecked(true);
    rangeLayout->addWidget(all);
    rangeLayout->addWidget(cur);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(listed);
    mPages = new QLineEdit;
    mPages->setObjectName(QStringLiteral("Pages"));
    listRow->addWidget(mPages, 1);
    rangeLayout->addLayout(listRow);
    layout->addWidget(rangeBox);

    auto *optionBox = new QGroupBox(QStringLiteral("打印选项"));
    auto *optionLayout = new QFormLayout(optionBox);
    mBackground = new QCheckBox(QStringLiteral("打印表格背景"));
    mBackground->setChecked(true);
    optionLayout->addRow(mBackground);
    mCopies = new QSpinBox;
    // Copies are limited to 1..999, so buildJob never passes zero or a negative count into the
    // job.
    mCopies->setRange(1, 999);
    mCopies->setValue(1);
    optionLayout->addRow(QStringLiteral("打印份数"), mCopies);
    layout->addWidget(optionBox);

    auto *buttons = new QHBoxLayout;
    mPreviewButton = new QPushButton(QStringLiteral("预览"));
    mPrintButton = new QPushButton(QStringLiteral("打印"));
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"));
    buttons->addWidget(mPreviewButton);
    buttons->addWidget(mPrintButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(mModes, &QButtonGroup::idClicked, this, &TFRprintf::modeClicked);
    connect(save, &QPushButton::clicked, this, &TFRprintf::saveScheme);
    connect(load, &QPushButton::clicked, this, &TFRprintf::loadScheme);
    // Typing page numbers chooses "指定表页".
    connect(mPages, &QLineEdit::textEdited, listed, [listed] { listed->setChecked(true); });
    // A printer change re-evaluates canPrint, which depends on the combo box having a current
    // index.
    connect(mPrinters, &QComboBox::currentIndexChanged, this, &TFRprintf::updateButtons);
    connect(mPreviewButton, &QPushButton::clicked, this, &TFRprintf::preview);
    connect(mPrintButton, &QPushButton::clicked, this, &TFRprintf::print);
    // Closing only hides the dialog, so its choices survive until it is shown again; the preview
    // is closed first so it does not outlive the hidden dialog.
    connect(close, &QPushButton::clicked, this, [this] {
        closePreview();
        hide();
    });
    // Sets the initial enabled state of 预览 and 打印 from mEb and the printer list.
    updateButtons();
}

TFRprintf::~TFRprintf()
{
    closePreview();
}

cell::CellView *TFRprintf::table() const
{
    // Queried anew on every call, so no table pointer is kept between actions; an unset
    // tableSource counts as no table.
    return tableSource ? tableSource() : nullptr;
}

void TFRprintf::showForTable()
{
    if (cell::CellView *view = table()) {
        const cell::Book &book = view->cell()->book();
        // A table with any PrintHide cell opens in 按套打设置打印; otherwise the mode resets to 打印全部,
        // discarding a scheme mode left from an earlier showing.
        setMode(hasStoredPrintFlags(book) ? StoredFlags : PrintAll);
        mSheetIndex = book.currentSheet();
    }
    show();
    raise();
    activateWindow();
}

TFRprintf::Mode TFRprintf::mode() const
{
    // checkedId is -1 when no mode button is checked; qMax maps that to PrintAll.
    return Mode(qMax(0, mModes->checkedId()));
}

void TFRprintf::setMode(Mode mode)
{
    mModes->button(mode)->setChecked(true);
    // Setting Scheme from code leaves mEb as it was; only a successful loadScheme re-enables
    // printing for that mode.
    if (mode != Scheme)
        mEb = true;
    updateButtons();
}

void TFRprintf::setRange(Range range, const QString &pages)
{
    mRanges->button(range)->setChecked(true);
    // Other ranges leave the page text untouched, so it is still there if ListedSheets is chosen
    // again.
    if (range == ListedSheets)
        mPages->setText(pages);
}

void TFRprintf::setCopies(int copies)
{
    mCopies->setValue(copies);
}

void TFRprintf::setBackground(bool on)
{
    mBackground->setChecked(on);
}

QStringList TFRprintf::printerNames() const
{
    QStringList names;
    for (int i = 0; i < mPrinters->count(); ++i)
        names << mPrinters->itemText(i);
    return names;
}

void TFRprintf::setPrinter(const QString &name)
{
    // Unknown names are ignored and the current printer stays selected.
    const int at = mPrinters->findText(name);
    if (at >= 0)
        mPrinters->setCurrentIndex(at);
}

bool TFRprintf::canPrint() const
{
    return mEb && mPrinters->currentIndex() >= 0;
}

void TFRprintf::updateButtons()
{
    mPreviewButton->setEnabled(canPrint());
    mPrintButton->setEnabled(canPrint());
}

void TFRprintf::modeClicked(int id)
{
    // Clicking the scheme mode immediately opens the scheme file dialog instead of just switching
    // modes.
    if (id == Scheme) {
        loadScheme();
        return;
    }
    mEb = true;
    updateButtons();
}

bool TFRprintf::buildJob(PrintJob *job, QString *error) const
{
    cell::CellView *view = table();
    if (!view) {
        *error = kNoTable;
        return false;
    }
    // Commits an edit in progress so the job sees the cell content the user just typed.
    view->commitEdit();
    const cell::TCell &cell = *view->cell();
    const int sheets = cell.GetTotalSheets();
    job->sheets.clear();
    switch (mRanges->checkedId()) {
    case AllSheets:
        for (int s = 0; s < sheets; ++s)
            job->sheets.append(s);
        break;
    case ListedSheets:
        // parseSheetList is given the sheet count as the bound; an empty result means the text
        // named no usable sheet, and its message is already in `error`.
        job->sheets = PrintJob::parseSheetList(mPages->text(), sheets, error);
        if (job->sheets.isEmpty())
            return false;
        break;
    default:
        job->sheets = {cell.GetCurSheet()};
        break;
    }
    job->background = mBackground->isChecked();
    job->copies = mCopies->value();
    job->cells.clear();
    switch (mode()) {
    case PrintAll: job->mode = PrintJob::All; break;
    case UserContent: job->mode = PrintJob::UserContent; break;
    case StoredFlags: job->mode = PrintJob::StoredFlags; break;
    case Selection: {
        job->mode = PrintJob::Cells;
        const cell::CellRange r = view->selection();
        // Keys are added row by row over the inclusive selection rectangle; for rows 2..3 and
        // columns 1..2 that is key(1,2), key(2,2), key(1,3), key(2,3).
        for (int row = r.row1; row <= r.row2; ++row)
            for (int col = r.col1; col <= r.col2; ++col)
                job->cells.insert(PrintJob::key(col, row));
        break;
    }
    case Scheme:
        // The loaded scheme's cells, whatever has been selected since.
        job->mode = PrintJob::Cells;
        for (const QPoint &p : mSchemeCells)
            job->cells.insert(PrintJob::key(p.x(), p.y()));
        break;
    }
    return true;
}

bool TFRprintf::printOn(QPrinter *printer, const PrintJob &job, QString *error) const
{
    cell::CellView *view = table();
    if (!view) {
        *error = kNoTable;
        return false;
    }
    cell::PrintOutput out;
    // The caller owns `printer`; in a preview it is the page device of QPrintPreviewDialog's
    // paintRequested.
    out.openDevice(printer);
    // Nothing is finished when addBook fails; its message is returned through `error`.
    if (!out.addBook(view->cell()->book(), job, error))
        return false;
    return out.finish(error);
}

void TFRprintf::closePreview()
{
    // mPreview is a QPointer, so it is already null when the window was closed and deleted on its
    // own through WA_DeleteOnClose.
    if (mPreview) {
        mPreview->close();
        mPreview->deleteLater();
        mPreview = nullptr;
    }
}

bool TFRprintf::preview()
{
    PrintJob job;
    QString error;
    if (!buildJob(&job, &error)) {
        Msg::error(error);
        return false;
    }
    // Only one preview exists at a time; an earlier one is closed before the new printer is made.
    closePreview();
    // Allocated on the heap because the preview keeps using it after this method returns; it is
    // deleted when the preview window is destroyed.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setFullPage(true);
    // The PDF entry is not a real printer name, so for it the preview renders in PDF format rather
    // than naming a device.
    if (mPrinters->currentText() != pdfPrinterName())
        printer->setPrinterName(mPrinters->currentText());
    else
        printer->setOutputFormat(QPrinter::PdfFormat);
    mPreview = new QPrintPreviewDialog(printer, this);
    mPreview->setAttribute(Qt::WA_DeleteOnClose);
    mPreview->setWindowTitle(QStringLiteral("打印预览"));
    connect(mPreview, &QObject::destroyed, this, [printer] { delete printer; });
    // The job is taken now: what the preview shows is exactly what "打印" would print.
    connect(mPreview, &QPrintPreviewDialog::paintRequested, this, [this, job](QPrinter *p) {
        QString error;
        if (!printOn(p, job, &error))
            Msg::error(error);
    });
    // The preview's own print button goes the dialog's way (one job, the chosen printer).
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : mPreview->findChildren<QAction *>()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (text != printText)
            continue;
        // Drops the preview's built-in handler; print() then closes the preview and builds a fresh
        // job from the dialog's current choices.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { print(); });
    }
    mPreview->resize(900, 700);
    mPreview->setModal(false);
    mPreview->show();
    return true;
}

bool TFRprintf::print()
{
    // Any open preview is closed before printing, whether the job can be built or not.
    closePreview();
    PrintJob job;
    QString error;
    if (!buildJob(&job, &error)) {
        Msg::error(error);
        return false;
    }
    cell::CellView *view = table();
    const cell::TCell &cell = *view->cell();
    // buildJob's success guarantees a table here; the first printed sheet's label names both the
    // PDF file and the printer document.
    const QString name = cell.GetSheetLabel(job.sheets.first());
    cell::PrintOutput out;
    QPrinter printer(QPrinter::HighResolution);
    if (mPrinters->currentText() == pdfPrinterName()) {
        // A PDF is asked for once per call, with the sheet label plus ".pdf" as the suggested
        // file; cancelling returns false without a message.
        const QString file = Msg::saveFile(pdfPrinterName(), userDirectory,
                                           QStringLiteral("PDF文件(*.pdf)|*.pdf;*.PDF"),
                                           name + QStringLiteral(".pdf"), QStringLiteral("pdf"));
        if (file.isEmpty())
            return false;
        if (!out.openPdf(file, name, &error)) {
            Msg::error(error);
            return false;
        }
    } else {
        printer.setPrinterName(mPrinters->currentText());
        printer.setFullPage(true);
        printer.setDocName(name);
        // isValid rejects a printer that has gone away since the list was filled, before any page
        // is rendered.
        if (!printer.isValid()) {
            Msg::error(QStringLiteral("打印机“%1”不可用。").arg(mPrinters->currentText()));
            return false;
        }
        out.openDevice(&printer);
    }
    // finish runs only when addBook succeeded; either failure is reported with the sheet label.
    if (!out.addBook(cell.book(), job, &error) || !out.finish(&error)) {
        Msg::error(QStringLiteral("打印“%1”失败。\n%2").arg(name, error));
        return false;
    }
    return true;
}

bool TFRprintf::saveScheme()
{
    cell::CellView *view = table();
    if (!view) {
        Msg::error(kNoTable);
        return false;
    }
    const QString file = Msg::saveFile(QStringLiteral("保存方案"), userDirectory,
                                       QStringLiteral("套打方案|*.prn;*.PRN"), QString(),
                                       QStringLiteral("prn"));
    if (file.isEmpty())
        return false;
    // Saving switches the dialog to 套打当前选定单元格, the mode that prints the same selection that is
    // saved.
    setMode(Selection);
    const cell::CellRange r = view->selection();
    QList<QPoint> cells;
    // The scheme stores each cell of the selection as QPoint(column, row), row by row.
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col)
            cells.append(QPoint(col, row));
    QString error;
    if (!cell::PrintScheme::write(file, cells, &error)) {
        Msg::error(error);
        return false;
    }
    return true;
}

bool TFRprintf::loadScheme()
{
    // Scheme mode is checked and printing disabled before any step that can fail, so every early
    // return leaves 预览 and 打印 disabled with no scheme cells.
    mModes->button(Scheme)->setChecked(true);
    mEb = false;
    mSchemeCells.clear();
    updateButtons();
    cell::CellView *view = table();
    if (!view) {
        Msg::error(kNoTable);
        return false;
    }
    const QString file = Msg::openFile(QStringLiteral("读入方案"), userDirectory,
                                       QStringLiteral("套打方案|*.prn;*.PRN"));
    if (file.isEmpty())
        return false;
    const cell::TCell &cell = *view->cell();
    const int sheet = cell.GetCurSheet();
    const cell::PrintScheme::ReadResult r =
        cell::PrintScheme::read(file, cell.GetCols(sheet), cell.GetRows(sheet));
    if (!r.ok) {
        Msg::error(r.error);
        return false;
    }
    if (r.skipped > 0)
        Msg::hint(cell::PrintScheme::skippedMessage(r.skipped));
    // A scheme with no usable cells returns false without a message and keeps printing disabled.
    if (r.cells.isEmpty())
        return false;
    mSchemeCells = r.cells;
    // Shows where the scheme prints: the first cell (the rest print as listed).
    const QPoint first = r.cells.first();
    // Only the first cell is selected, as a marker; the selection does not affect what a scheme
    // job prints.
    view->setSelection(cell::CellRange{first.x(), first.y(), first.x(), first.y()});
    mEb = true;
    updateButtons();
    return true;
}

} // namespace lumora
