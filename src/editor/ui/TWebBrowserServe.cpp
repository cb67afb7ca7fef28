/*
 * Holds one high-resolution printer shared by Print, Preview and PageSetup for a bound
 * QTextBrowser, so a page layout chosen in PageSetup carries over to later prints and previews.
 * Each entry point returns false when no browser is bound. printTo renders the browser's document
 * on whatever printer it is handed, and also serves as the preview's paint callback.
 */
#include "editor/ui/TWebBrowserServe.h"

#include "editor/ui/PrintTarget.h"

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBrowser>
#include <QTextDocument>

namespace lumora {

TWebBrowserServe::TWebBrowserServe() : mPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    mPrinter->setPageSize(QPageSize(QPageSize::A4));
    // With no installed printer the output switches to PDF, so preview and page setup still have a
    // target.
    if (QPrinterInfo::availablePrinters().isEmpty())
        mPrinter->setOutputFormat(QPrinter::PdfFormat);
}

TWebBrowserServe::~TWebBrowserServe() = default;

bool TWebBrowserServe::printTo(QPrinter *printer) const
{
    if (!WebBrowser1)
        return false;
    WebBrowser1->document()->print(printer);
    return true;
}

bool TWebBrowserServe::Print()
{
    if (!WebBrowser1)
        return false;
    // A remote or empty source has no local file and gives an empty name, so "网页" is used instead.
    QString name = QFileInfo(WebBrowser1->source().toLocalFile()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("网页");
    if (!PrintTarget::choose(mPrinter.get(), name, WebBrowser1->window()))
        return false;
    return printTo(mPrinter.get());
}

bool TWebBrowserServe::Preview()
{
    if (!WebBrowser1)
        return false;
    QPrintPreviewDialog dialog(mPrinter.get(), WebBrowser1->window());
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter *p) { printTo(p); });
    dialog.resize(900, 700);
    dialog.exec();
    // This returns true however the preview window was closed.
    return true;
}

bool TWebBrowserServe::PageSetup()
{
    if (!WebBrowser1)
        return false;
    QPageSetupDialog dialog(mPrinter.get(), WebBrowser1->window());
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace lumora
