#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace lumora {

// Printing, preview and page set-up of the browser page. The page set-up is kept here and
// used by the next print and preview. Without a bound browser nothing happens (false).
// With no printer installed, printing writes a PDF file the user names (the file dialog says
// that no printer is installed); preview and page set-up work on the PDF printer.
class TWebBrowserServe
{
public:
    TWebBrowserServe();
    ~TWebBrowserServe();
    TWebBrowserServe(const TWebBrowserServe &) = delete;
    TWebBrowserServe &operator=(const TWebBrowserServe &) = delete;

    void bind(QTextBrowser *browser) { WebBrowser1 = browser; }
    QTextBrowser *browser() const { return WebBrowser1; }

    // Each returns true when the dialog was accepted and the work done.
    bool Print();
    bool Preview();
    bool PageSetup();

    // The printer these use (its page layout is the page set-up).
    QPrinter *printer() const { return mPrinter.get(); }
    // Prints the page onto `printer` as it is set up; false without a browser.
    bool printTo(QPrinter *printer) const;

private:
    QPointer<QTextBrowser> WebBrowser1;
    std::unique_ptr<QPrinter> mPrinter;
};

} // namespace lumora
