/*
 * Decides where a print goes. With no printer installed, it asks for a PDF file through the
 * message service; otherwise it shows the print dialog. choose sets up the given QPrinter and
 * reports whether printing should go ahead.
 */
#include "editor/ui/PrintTarget.h"

#include "base/TDirServer.h"
#include "platform/MessageService.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace lumora {

QString PrintTarget::choosePdfFile(const QString &documentName)
{
    // The PDF goes beside the user's projects unless the user picks another folder.
    const QString folder = TDirServer::instance() ? TDirServer::instance()->UserPath() : QString();
    return Msg::saveFile(QStringLiteral("没有安装打印机，打印到 PDF 文件"), folder,
                         QStringLiteral("PDF 文件|*.pdf"),
                         (documentName.isEmpty() ? QStringLiteral("表格") : documentName)
                             + QStringLiteral(".pdf"),
                         QStringLiteral("pdf"));
}

bool PrintTarget::choose(QPrinter *printer, const QString &documentName, QWidget *parent)
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString file = choosePdfFile(documentName);
        if (file.isEmpty())
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return true;
    }
    // The PDF file and format from an earlier choose on the same printer are cleared, so they do
    // not carry over into native printing.
    printer->setOutputFileName(QString());
    printer->setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace lumora
