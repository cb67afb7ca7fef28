#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace lumora {

// Where the editor window's pages print to: the printer the user picks in the print dialog,
// or, on a machine without a printer, a PDF file the user names. The file is asked for through
// the message service, so tests answer it like every other dialog; it is offered in the user's
// folder under the document's name.
class PrintTarget
{
public:
    // Asks for the PDF file of `documentName` ("表格" when empty) when no printer is installed;
    // the chosen path, empty when cancelled.
    static QString choosePdfFile(const QString &documentName);

    // Sets `printer` up for one print of `documentName`: to a chosen PDF file without printers,
    // else through the print dialog. False when the user cancels.
    static bool choose(QPrinter *printer, const QString &documentName, QWidget *parent);
};

} // namespace lumora
