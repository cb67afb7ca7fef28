// CellView: printing, preview and page set-up, all through the renderer's SheetPrinter.
#include "cell/view/CellView.h"

#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "cell/render/SheetPrinter.h"
#include "cell/view/PageSetupDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace lumora::cell {

namespace {

// The sheets a `valueSheet` argument names: one sheet, the current one (-1) or all (-2).
QList<int> sheetsOf(const TCell *cell, int valueSheet)
{
    // A valueSheet past the last sheet yields an empty list, which callers report as nothing to
    // print. Any negative value other than -2 falls back to the current sheet. Example with 3
    // sheets: 5 gives {}, -2 gives {0, 1, 2} and -7 gives the current sheet.
    QList<int> sheets;
    if (valueSheet == -2) {
        for (int i = 0; i < cell->GetTotalSheets(); ++i)
            sheets.append(i);
    } else if (valueSheet >= 0 && valueSheet < cell->GetTotalSheets()) {
        sheets.append(valueSheet);
    } else if (valueSheet < 0) {
        sheets.append(cell->GetCurSheet());
    }
    return sheets;
}

// The preview's own print button would open the toolkit's print dialog, which saves PDF files
// to the home folder. It is sent down the program's one print path instead: the preview closes
// and `printAfter` asks the caller to print as "打印" does.
void routePrintButton(QPrintPreviewDialog &dialog, bool &printAfter)
{
    // The action is matched by its translated text with mnemonic ampersands stripped, so "&Print"
    // matches "Print". Every matching action is rerouted; if none matches, the toolkit's button
    // keeps its own handler.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : dialog.findChildren<QAction *>()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (text != print)
            continue;
        // All existing triggered connections are dropped first, so the toolkit's own print handler
        // no longer runs alongside the new one.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        // The connection's context is the dialog, so it ends with the dialog. The flag must live
        // at least as long as the dialog, as it does in both callers, where it is a local beside
        // the dialog.
        QObject::connect(action, &QAction::triggered, &dialog, [&dialog, &printAfter] {
            printAfter = true;
            dialog.accept();
        });
    }
}

} // namespace

// Returns false only when a printer name is set but not found; the printer then stays on the
// default, and the caller decides whether to report this. Paper size and orientation come from the
// first sheet's page plan and are applied only when that plan has pages.
bool CellView::preparePrinter(QPrinter *printer, const QList<int> &sheets) const
{
    bool ok = true;
    if (!mPrinterName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(mPrinterName);
        if (info.isNull())
            ok = false;
        else
            printer->setPrinterName(mPrinterName);
    }
    // With no printer installed, output switches to PDF, so preview and painting still have a
    // target.
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer->setOutputFormat(QPrinter::PdfFormat);
    // Pages are placed from the paper's corner: the document's margins are the only ones.
    printer->setFullPage(true);
    if (!sheets.isEmpty()) {
        const PagePlan plan = PagePlan::build(mCell->book(), sheets.first());
        if (plan.pageCount() > 0) {
            // QPageSize is given the portrait form and the orientation separately. Example: a 297
            // × 210 mm plan is landscape and is set as 210 × 297 with Landscape.
            const bool landscape = plan.paper.width() > plan.paper.height();
            const QSizeF portrait = landscape ? plan.paper.transposed() : plan.paper;
            printer->setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                               landscape ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait,
                                               QMarginsF(), QPageLayout::Millimeter));
        }
        printer->setDocName(mCell->GetSheetLabel(sheets.first()));
    }
    return ok;
}

// The copy count comes from the first sheet's print setup only; with no sheets or no setup it
// stays 1. On failure the renderer's message is kept in mPrintError for the caller to read.
bool CellView::printTo(QPrinter *printer, const QList<int> &sheets)
{
    int copies = 1;
    if (!sheets.isEmpty())
        if (const PrintSetup *p = mCell->printSetup(sheets.first()))
            copies = p->copies;
    QString error;
    // The printer's own copy count is left at one: copies are painted by the renderer so that
    // PDF output repeats them too.
    const bool ok = SheetPrinter::printSheets(printer, mCell->book(), sheets, &error, copies);
    if (!ok)
        mPrintError = error;
    return ok;
}

int CellView::PrintSheet(int withDialog, int valueSheet)
{
    // withDialog passes through unchanged; sheetsOf resolves which sheets are meant.
    return printSheets(withDialog, sheetsOf(mCell, valueSheet));
}

// Returns 1 when the renderer succeeded, else 0 with a reason in mPrintError. A missing named
// printer only sets a warning text and printing goes on, so that text can remain set even when 1
// is returned.
int CellView::printSheets(int withDialog, const QList<int> &sheets)
{
    mPrintError.clear();
    commitEdit();
    if (sheets.isEmpty()) {
        mPrintError = QStringLiteral("没有要打印的表页。");
        return 0;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!preparePrinter(&printer, sheets))
        mPrintError = QStringLiteral("找不到打印机“%1”，改用默认打印机。").arg(mPrinterName);
    // Checked here apart from preparePrinter because PDF output needs a file name. When
    // pdfFileChooser is set it replaces the save dialog.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer installed: offer a PDF file instead of failing.
        const QString file = pdfFileChooser
            ? pdfFileChooser()
            : QFileDialog::getSaveFileName(this, QStringLiteral("没有安装打印机，打印到 PDF 文件"),
                                           mCell->GetSheetLabel(sheets.first())
                                               + QStringLiteral(".pdf"),
                                           QStringLiteral("PDF 文件 (*.pdf)"));
        // An empty name, as from a cancelled dialog, ends printing with 0.
        if (file.isEmpty()) {
            mPrintError = QStringLiteral("系统没有安装打印机，打印已取消。");
            return 0;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else if (withDialog) {
        // The dialog edits the prepared printer in place. Cancelling returns 0 without setting a
        // new error text.
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return 0;
    }
    return printTo(&printer, sheets) ? 1 : 0;
}

// paintRequested repaints through printTo each time the preview needs pages, so preview and real
// printing share one renderer. The result is 1 unless a paint pass left text in mPrintError.
int CellView::PrintPreview(int pageSetup, int valueSheet)
{
    mPrintError.clear();
    commitEdit();
    const QList<int> sheets = sheetsOf(mCell, valueSheet);
    if (sheets.isEmpty()) {
        mPrintError = QStringLiteral("没有要预览的表页。");
        return 0;
    }
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(&printer, sheets);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, sheets](QPrinter *p) { printTo(p, sheets); });
    if (pageSetup) {
        // The document's own page set-up, so that what the preview shows is what is stored.
        if (auto *bar = dialog.findChild<QToolBar *>()) {
            QAction *setup = bar->addAction(QStringLiteral("页面设置"));
            // After an accepted set-up, the layout stored in the document is applied to the
            // printer again and the preview is repainted, so paper changes show at once. The
            // printer is captured by reference and outlives exec().
            connect(setup, &QAction::triggered, &dialog, [this, &dialog, &printer, sheets] {
                if (PrintPageSetup()) {
                    preparePrinter(&printer, sheets);
                    if (auto *w = dialog.findChild<QPrintPreviewWidget *>())
                        w->updatePreview();
                }
            });
        }
    }
    bool printAfter = false;
    routePrintButton(dialog, printAfter);
    dialog.resize(900, 700);
    dialog.exec();
    // The print button only sets printAfter and closes the preview. Printing happens after exec
    // returns, through printSheets with its dialog, so it takes the same path as direct printing,
    // including the PDF fallback when no printer is installed.
    if (printAfter)
        return printSheets(1, sheets);
    return mPrintError.isEmpty() ? 1 : 0;
}

// Previews every sheet from startSheet to the last; an out-of-range start begins at sheet 0.
// Unlike PrintPreview, it offers no page set-up button.
int CellView::PrintPreviewEx(int startSheet)
{
    if (startSheet < 0 || startSheet >= mCell->GetTotalSheets())
        startSheet = 0;
    mPrintError.clear();
    commitEdit();
    QList<int> sheets;
    for (int i = startSheet; i < mCell->GetTotalSheets(); ++i)
        sheets.append(i);
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(&printer, sheets);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, sheets](QPrinter *p) { printTo(p, sheets); });
    bool printAfter = false;
    routePrintButton(dialog, printAfter);
    dialog.resize(900, 700);
    dialog.exec();
    if (printAfter)
        return printSheets(1, sheets);
    return mPrintError.isEmpty() ? 1 : 0;
}

int CellView::ExportPdfFile(const QString &fileName, int sheet)
{
    mPrintError.clear();
    commitEdit();
    // Returns 1 when exportBookToPdf succeeds; its message, if any, lands in mPrintError.
    return exportBookToPdf(mCell->book(), fileName, sheet, &mPrintError) ? 1 : 0;
}

int CellView::ExportSheetImage(const QString &fileName, int sheet, double dpi)
{
    mPrintError.clear();
    commitEdit();
    // A negative sheet means the current one; dpi is passed through unchanged.
    return exportSheetToImage(mCell->book(), sheet < 0 ? mCell->GetCurSheet() : sheet, fileName,
                              &mPrintError, dpi)
        ? 1
        : 0;
}

// Returns 1 on OK. PrintPreview relies on this 1 to reapply the layout and refresh.
int CellView::PrintPageSetup()
{
    commitEdit();
    PageSetupDialog dialog(mCell, this);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

} // namespace lumora::cell
