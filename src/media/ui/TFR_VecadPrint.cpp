// The drawing editor's page set-up, preview and print: the view's region fitted to the page.
// Without an installed printer the print goes to a PDF file, as tables do.
#include "media/ui/TFR_Vecad.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadPictureExport.h"
#include "media/cad/CadPictureFile.h"
#include "media/cad/CadRenderer.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/VecadNavigator.h"
#include "platform/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace lumora::media::ui {

namespace {

// Builds a high-resolution A4 landscape printer with 10 mm margins; when the system lists no
// printers, its output is switched to PDF.
QPrinter *makePrinter()
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

} // namespace

// Draws the view's current world region scaled into the printable area, and returns false only
// when the painter cannot begin on the printer or file.
bool TFR_Vecad::printTo(QPrinter *printer)
{
    const QRectF world = mNavigator->visibleWorld();
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // The target starts at 0,0 because the painter's origin is the corner of the printable area,
    // so only its size is taken from page.
    const QRectF target(0, 0, page.width(), page.height());
    // Device pixels per millimetre; at 1200 dpi that is 1200 / 25.4 ≈ 47.2. The minimum line width
    // is half of kMinLineMm converted to pixels at that rate.
    const double perMm = printer->resolution() / 25.4;
    cad::CadRenderOptions options;
    options.pixelsPerMm = perMm;
    options.minLineWidth = cad::CadPictureExport::kMinLineMm * perMm / 2;
    const QString folder = QFileInfo(mFileName).absolutePath();
    options.loadImage = [folder](const QString &name) { return cad::CadPictureFile::load(name, folder); };
    cad::CadRenderer(*mDrawing).render(painter, world, target, options);
    painter.end();
    return true;
}

void TFR_Vecad::pageSetup()
{
    // One printer is created lazily and shared, so settings made here carry into preview and
    // print.
    if (!mPrinter)
        mPrinter = makePrinter();
    QPageSetupDialog dialog(mPrinter, this);
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    dialog.exec();
}

void TFR_Vecad::printPreview()
{
    if (!mPrinter)
        mPrinter = makePrinter();
    QPrintPreviewDialog preview(mPrinter, this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The preview calls printTo on every repaint it requests, so each page it shows is drawn the
    // same way as the real print.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { printTo(p); });
    preview.exec();
}

void TFR_Vecad::printDrawing()
{
    if (!mPrinter)
        mPrinter = makePrinter();
    // With no printers, the user picks a PDF file, and pdfFileChooser replaces that dialog when it
    // is set. The proposed name uses the complete base name, so "plan.dxf" proposes "plan.pdf".
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString base = mFileName.isEmpty() ? QStringLiteral("图形") : QFileInfo(mFileName).completeBaseName();
        const QString file = pdfFileChooser
            ? pdfFileChooser()
            : Msg::saveFile(QStringLiteral("没有安装打印机，打印到 PDF 文件"), drawingsFolder(),
                            QStringLiteral("PDF 文件|*.pdf"), base + QStringLiteral(".pdf"), QStringLiteral("pdf"));
        if (file.isEmpty())
            return;
        mPrinter->setOutputFormat(QPrinter::PdfFormat);
        mPrinter->setOutputFileName(file);
    } else {
        QPrintDialog dialog(mPrinter, this);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // Success is reported only when the output went to a file, which is when outputFileName is
    // non-empty.
    if (!printTo(mPrinter))
        Msg::error(QStringLiteral("打印失败: 不能打开打印机或文件 %1").arg(QDir::toNativeSeparators(mPrinter->outputFileName())));
    else if (!mPrinter->outputFileName().isEmpty())
        mInteraction->report(QStringLiteral("已打印到 %1").arg(QDir::toNativeSeparators(mPrinter->outputFileName())));
}

} // namespace lumora::media::ui
