#pragma once

#include "editor/TGridForm.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class QWidget;

namespace lumora {

namespace cell {
class TCell;
class CellView;
} // namespace cell

// The table document holder: the one way the document tree and the main window reach the
// document shown on the right-hand side. It creates the single table editor window on first
// use inside its host panel, loads stored (compressed or raw) documents into it, reports and
// sets the modified and read-only states, and hands the document back in its stored form.
//
// Without an editor window every operation but GetGridForm and ActivePage does nothing and
// answers false, 0 or an empty result.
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

    bool Modified() const;
    void setModified(bool value);
    bool SheetReadOnly() const;
    void setReadOnly(bool value);

    // Loads a stored document into the table page. Streams without the compression marker load
    // as they are. False (and the table as it was) when the window is missing, the stream is
    // damaged or the engine refuses the document; `error` then says why.
    bool LoadCLLFromCompressStream(const QByteArray &stream, QString *error = nullptr);
    // The table page's document in its stored form (compressed at the default level); empty
    // without a window.
    QByteArray compressedDocument() const;

    // Makes the window and shows page `index` (TGridForm::Page).
    void ActivePage(int index);

    QString nodeName;
    // The tree node whose document is shown (-1 when none) and its NodeType.
    int ID() const;
    void setID(int id);
    int NodeType() const;
    void setNodeType(int nodeType);
    QString TemplateAreaCode;

private:
    QPointer<QWidget> FOwner;
    QPointer<TGridForm> FGridForm;
};

} // namespace lumora
