#pragma once

#include "editor/ui/TGridForm.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace lumora {

namespace cell {
class TCell;
class CellView;
} // namespace cell

class EmbeddedDocumentFiles;
class TWebBrowserServe;

// The table document holder: the one way the document tree and the main window reach the
// document shown on the right-hand side. It creates the single table editor window on first
// use inside its host panel, loads stored (compressed or raw) documents into it, reports and
// sets the modified and read-only states, puts the footers and default margins of the
// settings on a table, scales a table to its paper, routes page set-up, printing and preview
// to the visible page, and shows web pages, pictures, linked documents and embedded documents
// on the window's other pages.
//
// A stored table that cannot be read leaves the holder "unreadable" until another document is
// shown: the table page is read-only, Modified() stays false whatever is called, and the holder
// hands back nothing for storing, so the stored document is never replaced by an empty table.
//
// Without an editor window every operation but GetGridForm, ActivePage, LoadStoredTable,
// webNavigate, ShowPicture, openOutsideFile, LoadOleCtnrFromStream and CheckPrinter (which make
// the window first, or need none) does nothing and answers false, 0 or an empty result.
class TGrid
{
public:
    // `host` is the panel the editor window is placed in when it is made (may be null: the
    // window is then a top-level window, as in tests that never show it).
    explicit TGrid(QWidget *host = nullptr);
    ~TGrid();
    TGrid(const TGrid &) = delete;
    TGrid &operator=(const TGrid &) = delete;

    // The panel for the editor window; an existing window moves there.
    void setHost(QWidget *host);

    // The editor window, made on first use.
    TGridForm *GetGridForm();
    // The window when it exists; never creates it.
    TGridForm *gridForm() const { return FGridForm; }
    // The document of the table page, or nullptr without a window.
    cell::TCell *GetCell() const;
    cell::CellView *GetCellView() const;

    // States ---------------------------------------------------------------------------------
    // The table's modified state; always false while the holder is unreadable.
    bool Modified() const;
    // Ignored (true) while the holder is unreadable.
    void setModified(bool value);
    bool SheetReadOnly() const;
    // Makes the table read-only or editable (an unreadable table stays read-only) and shows
    // the two main toolbars exactly when the table may be edited, or always in template
    // administrator mode (setting SuperMan) unless the table is unreadable.
    void setReadOnly(bool value);
    // True while the shown table is the empty stand-in for a stored table that could not be
    // read.
    bool Unreadable() const { return FUnreadable; }

    // Loading and storing --------------------------------------------------------------------
    // Loads a stored document into the table page. Streams without the compression marker load
    // as they are. False when the window is missing, the stream is damaged or the engine
    // refuses the document; `error` then says why, the table keeps what it showed but is made
    // read-only, and the holder is unreadable until another document is shown.
    bool LoadCLLFromCompressStream(const QByteArray &stream, QString *error = nullptr);
    // The same into any document (no holder states); true when it accepted the document.
    static bool LoadCLLFromCompressStreamToCell(cell::TCell *cell, const QByteArray &stream,
                                                QString *error = nullptr);
    // The whole road of opening a stored table: loads it; when that fails, shows an empty,
    // read-only table, tells the user that the stored table "caption" is damaged and stays
    // untouched, and returns false.
    bool LoadStoredTable(const QByteArray &stream, const QString &caption);
    // The table page's document in its stored form (compressed at the default level); empty
    // without a window or while unreadable.
    QByteArray compressedDocument() const;
    // The same for a caller that stores: false with the reason when there is nothing that may
    // be stored (no window, unreadable table), so that the caller can say why.
    bool documentForStoring(QByteArray *stored, QString *why = nullptr) const;

    // Settings put on a table ----------------------------------------------------------------
    // Puts the footer texts of the settings (FootL, FootM, FootR) on every sheet, with the
    // footer font 宋体 10, when they are not all empty. True when the window exists and the
    // table is readable.
    bool UpdataPageFoot();
    // Puts the default margins of the settings on every sheet whose right and bottom margins
    // are both non-zero, when the setting UpdataCelPrintMargin is on. True when it ran.
    bool UpdataDefaultPrintMargin();
    // Scales the rows (iType 0), the columns (1) or both (3) of every sheet so that the table
    // fills the paper inside the margins, after the user agrees. Only on the table page of an
    // editable table. True when the table was changed.
    bool FitllPageWidth(int iType);

    // Cell definitions on the shown table ---------------------------------------------------
    // Property BianHao / buwei: the document number into every 顺序码/分类编码 cell and the
    // position into every position cell, on every sheet; the number of cells (0 without a
    // window or while unreadable).
    int BianHao(const QString &number);
    int buwei(const QString &position);
    // The information fill of the shown table as the program runs it on a table it made: empty
    // cells only, or with `refresh` every information cell, without asking and without a
    // message. The number of cells changed; -1 when there is no editable table.
    int UpdataEngineeringInfo(bool refresh = false);

    // Pages, printing ------------------------------------------------------------------------
    // Makes the window and shows page `index` (TGridForm::Page).
    void ActivePage(int index);
    // Page set-up, printing and preview of the visible page: the web page or the table (the
    // sheet `sheet`, -1 the current one, -2 every sheet); nothing on other pages. True when
    // the work was done. Page set-up of a table marks it modified.
    bool PageSetup(int sheet = -1);
    bool Print(int sheet = -1);
    bool Preview(int sheet = -1);
    // True when the system has a printer; otherwise says so and returns false. Printing works
    // without one (it writes a PDF file), so callers use this to inform, not to refuse.
    static bool CheckPrinter();

    // Shows a local file on the web page (pages in the browser, other documents with the
    // desktop's default application) and remembers it as WebFIleName. False, with a message,
    // when it cannot be shown. The visible page is the caller's choice (page 2).
    bool webNavigate(const QString &FileName);
    QString WebFIleName() const { return FWebFileName; }
    // Shows a picture file on the picture page, fitted to the page; false with a message when
    // it is missing or damaged. The visible page is the caller's choice (page 3).
    bool ShowPicture(const QString &FileName);
    // A linked file stored in the project: writes its bytes to the working file
    // "<id><postfix>" in the TEMP folder and shows it (pictures on page 3, everything else
    // through webNavigate on page 2). Returns the page to show, or -1 after a message.
    int openOutsideFile(int id, const QString &postfix, const QByteArray &bytes);

    // Embedded documents (page 6) ------------------------------------------------------------
    // Opens the embedded document of node `id` (NodeType `nodeType`) from its stored stream
    // (compressed or raw) in the desktop's default application, through a working file that
    // is watched: each time the file is saved there, embeddedDocumentChanged receives the new
    // document in its stored form. `suffix` names the kind of document (".docx"); without it
    // the kind is judged from the content. False, with a message, for an empty or damaged
    // stream or a working file that cannot be written.
    bool LoadOleCtnrFromStream(const QByteArray &stream, int id, int nodeType,
                               const QString &suffix = QString());
    // Receives a changed embedded document (stored form) to store it; returns true when it was
    // stored. Until then the change stays pending (embeddedDocumentPending) and is handed out
    // again by takeEmbeddedDocument.
    std::function<bool(int id, int nodeType, const QByteArray &stored)> embeddedDocumentChanged;
    bool embeddedDocumentPending(int id) const;
    // The current embedded document of node `id` in its stored form; false when it has none.
    bool takeEmbeddedDocument(int id, QByteArray *stored) const;
    // The caller stored `stored` for node `id`: it is not pending any more.
    void embeddedDocumentStored(int id, const QByteArray &stored);
    // Reads every working file at once (before a project save) instead of waiting.
    void checkEmbeddedDocuments();
    // Ends every embedded-document session and removes the working files (project closing).
    void closeEmbeddedDocuments();
    EmbeddedDocumentFiles &embeddedFiles() const { return *FOleFiles; }

    TWebBrowserServe &WebBrowserServe() const { return *FWebBrowserServe; }

    QString nodeName;
    // The tree node whose document is shown (-1 when none) and its NodeType.
    int ID() const;
    void setID(int id);
    int NodeType() const;
    void setNodeType(int nodeType);
    QString TemplateAreaCode;

private:
    bool printVisiblePage(bool preview, int sheet);
    void markUnreadable();
    void clearUnreadable();
    void applyReadOnly();
    bool onTablePage() const;
    void embeddedChanged(int id, int nodeType, const QByteArray &bytes);

    QPointer<QWidget> FOwner;
    QPointer<TGridForm> FGridForm;
    std::unique_ptr<TWebBrowserServe> FWebBrowserServe;
    std::unique_ptr<EmbeddedDocumentFiles> FOleFiles;
    QString FWebFileName;

    // Read-only as asked by the caller; the table is read-only when this or FUnreadable is set.
    bool FReadOnlyRequested = false;
    // The unreadable state and the document it belongs to: bound to the node ID set after the
    // failed load, and to the document generation at that moment. A new document (another
    // generation shown under another ID, or a successful load) ends it; renumbering the same
    // node does not.
    bool FUnreadable = false;
    bool FUnreadableBound = false;
    int FUnreadableID = -1;
    quint64 FUnreadableGeneration = 0;
};

} // namespace lumora
