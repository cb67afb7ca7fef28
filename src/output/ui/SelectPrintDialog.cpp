/*
 * Builds the batch-print dialog and, in printItems, turns its choices into one BatchPrinter run.
 * The constructor fills the printer list (installed printers, then the PDF entry), the range,
 * mode, copies and pause controls, and the setters preset them before the dialog is shown.
 * printItems first checks a listed-sheet range, then opens either a PDF file or the chosen printer
 * as the output. It then drives BatchPrinter under a window-modal progress dialog whose callback
 * reports each item and can stop the run, and finally shows the summary.
 */
#include "output/ui/SelectPrintDialog.h"

#include "cell/render/PrintOutput.h"
#include "output/ui/TFRprintf.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

namespace lumora {

SelectPrintDialog::SelectPrintDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("批量打印勾选的表格"));
    setObjectName(QStringLiteral("SelectPrintDialog"));
    auto *form = new QFormLayout(this);
    mPrinters = new QComboBox;
    mPrinters->addItems(QPrinterInfo::availablePrinterNames());
    mPrinters->addItem(TFRprintf::pdfPrinterName());
    // The system's default printer is preselected; when it is not in the list, index 0 is taken,
    // which is the first installed printer, or the PDF entry when none is installed.
    const int at = mPrinters->findText(QPrinterInfo::defaultPrinterName());
    mPrinters->setCurrentIndex(at >= 0 ? at : 0);
    form->addRow(QStringLiteral("打印机:"), mPrinters);
    mRange = new QComboBox;
    // The order of these entries must match BatchPrinter::Range, because setRange and printItems
    // convert between the combo index and the enum directly.
    mRange->addItems({QStringLiteral("全部表页"), QStringLiteral("第一页"), QStringLiteral("当前表页"),
                      QStringLiteral("指定表页(1,3,5-7)")});
    form->addRow(QStringLiteral("打印范围"), mRange);
    mPages = new QLineEdit;
    form->addRow(QString(), mPages);
    // Typing a page list switches the range to listed sheets. textEdited fires only on user edits,
    // so the setText in setRange does not override the range it has just set.
    connect(mPages, &QLineEdit::textEdited, this,
            [this] { mRange->setCurrentIndex(BatchPrinter::ListedSheets); });
    mMode = new QComboBox;
    mMode->addItems({QStringLiteral("打印全部"), QStringLiteral("按套打设置打印")});
    form->addRow(QStringLiteral("套打设置"), mMode);
    mCopies = new QSpinBox;
    // Copies run from 1 to 999; the pause runs from 0 to 600 seconds and is turned into
    // milliseconds when the run starts.
    mCopies->setRange(1, 999);
    form->addRow(QStringLiteral("打印份数"), mCopies);
    mPause = new QSpinBox;
    mPause->setRange(0, 600);
    mPause->setSuffix(QStringLiteral(" 秒"));
    form->addRow(QStringLiteral("每个表格之间暂停"), mPause);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("打印"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("关闭(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void SelectPrintDialog::setPrinter(const QString &name)
{
    const int at = mPrinters->findText(name);
    if (at >= 0)
        mPrinters->setCurrentIndex(at);
}

void SelectPrintDialog::setRange(BatchPrinter::Range range, const QString &pages)
{
    // The enum value is used as the combo index, which relies on the entry order set in the
    // constructor.
    mRange->setCurrentIndex(range);
    mPages->setText(pages);
}

void SelectPrintDialog::setOverlay(bool storedFlags)
{
    // Index 1 is "按套打设置打印", which printItems maps to PrintJob::StoredFlags; index 0 prints
    // everything.
    mMode->setCurrentIndex(storedFlags ? 1 : 0);
}

void SelectPrintDialog::setCopies(int copies)
{
    mCopies->setValue(copies);
}

void SelectPrintDialog::setPauseSeconds(int seconds)
{
    mPause->setValue(seconds);
}

BatchPrinter::Result SelectPrintDialog::printItems(
    const QList<BatchPrinter::Item> &items,
    const std::function<bool(int, QByteArray *, QString *)> &fetch)
{
    BatchPrinter::Result none;
    const auto range = BatchPrinter::Range(mRange->currentIndex());
    if (range == BatchPrinter::ListedSheets) {
        QString error;
        // Checked against a generous sheet count: the text itself must be sound.
        if (cell::PrintJob::parseSheetList(mPages->text(), 1 << 20, &error).isEmpty()) {
            Msg::error(error);
            return none;
        }
    }
    cell::PrintOutput out;
    // Declared at function scope because openDevice keeps a pointer to it, and the run below
    // prints through it.
    QPrinter printer(QPrinter::HighResolution);
    if (mPrinters->currentText() == TFRprintf::pdfPrinterName()) {
        const QString file = Msg::saveFile(TFRprintf::pdfPrinterName(), userDirectory,
                                           QStringLiteral("PDF文件(*.pdf)|*.pdf;*.PDF"),
                                           QStringLiteral("批量打印.pdf"), QStringLiteral("pdf"));
        // A cancelled save dialog returns an empty result without printing.
        if (file.isEmpty())
            return none;
        QString error;
        if (!out.openPdf(file, QStringLiteral("批量打印"), &error)) {
            Msg::error(error);
            return none;
        }
    } else {
        printer.setPrinterName(mPrinters->currentText());
        // Full-page mode places the painter's origin at the paper's corner rather than at the
        // printable area.
        printer.setFullPage(true);
        printer.setDocName(QStringLiteral("批量打印"));
        out.openDevice(&printer);
    }

    // The bar counts finished items. The callback receives 1-based positions and sets index − 1,
    // so with 3 items the bar stands at 1 of 3 just before the second item prints.
    QProgressDialog progress(QStringLiteral("正在打印..."), QStringLiteral("停止"), 0,
                             int(items.size()), parentWidget());
    progress.setWindowTitle(QStringLiteral("批量打印"));
    progress.setObjectName(QStringLiteral("BatchPrintProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    BatchPrinter printer2;
    printer2.fetch = fetch;
    printer2.pauseMs = mPause->value() * 1000;
    // Returning false stops the run. processEvents lets the stop button be pressed between items,
    // and progressHook is asked only when the user has not stopped.
    printer2.progress = [this, &progress](int index, int count, const QString &name) {
        progress.setValue(index - 1);
        progress.setLabelText(QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(name));
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            return false;
        return !progressHook || progressHook(index, count, name);
    };
    const BatchPrinter::Result result =
        printer2.run(items, out, mMode->currentIndex() == 1 ? cell::PrintJob::StoredFlags
                                                            : cell::PrintJob::All,
                     range, mPages->text(), mCopies->value(), true);
    // Fills the bar and closes it. The summary is shown even after a stop, and the same result is
    // returned.
    progress.setValue(int(items.size()));
    progress.close();
    Msg::hint(BatchPrinter::summary(result));
    return result;
}

} // namespace lumora
