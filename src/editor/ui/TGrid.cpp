/*
 * Holds the single table editor window, making it on first use inside a host panel, and forwards
 * loading, storing, printing and cell-definition work to that window's TCell document and
 * CellView. A failed load puts the holder into an unreadable state that forces the table
 * read-only, keeps it unmodified and refuses to hand it out for storing. A successful load, or
 * setID seeing a new document generation, ends that state. Read-only follows two flags, the
 * caller's request and the unreadable state, and applyReadOnly re-applies them whenever either
 * changes or the window appears. Printing and page set-up are routed by the window's active page.
 */
#include "editor/ui/TGrid.h"

#include "editor/CellDefinitions.h"
#include "info/TInfoServer.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/EmbeddedDocumentFiles.h"
#include "editor/ui/LocalTextBrowser.h"
#include "editor/ui/TGridForm.h"
#include "editor/ui/TWebBrowserServe.h"
#include "platform/MessageService.h"
#include "base/TAppIni.h"
#include "store/TStreamZip.h"

#include <QLayout>
#include <QPrinterInfo>
#include <QVBoxLayout>

#include <cmath>

namespace lumora {

namespace {

// The confirmation FitllPageWidth asks before any sheet is scaled.
const QString kFitQuestion =
    QStringLiteral("根据页面设置的纸张大小，比例缩放表格，使表格填满整个页面.");
// Shown by CheckPrinter when Qt reports no installed printer.
const QString kNoPrinter = QStringLiteral("系统没找到打印机，请先退出本系统，安装打印机后重试!");
// Given by FitllPageWidth when SheetReadOnly() is true.
const QString kReadOnlyRefusal = QStringLiteral("不能修改只读表格!");

// Room kept free on the paper beyond the margins when a table is fitted (tenths of a mm).
constexpr int kFitAllowance = 40;

// Scales `lengths` so that they add up to about `usable`, each rounded to the nearest whole
// number with halves to even. Nothing happens when there is no room or nothing to scale.
bool fitLengths(QList<int> &lengths, int usable)
{
    // The sum is 64-bit so that many large lengths cannot overflow. Example: {100, 300} with
    // usable 200 gives 50 and 150; {1, 1, 1} with usable 10 gives 3, 3, 3, so rounding can leave
    // the total short of usable.
    qint64 sum = 0;
    for (int v : std::as_const(lengths))
        sum += v;
    // An empty list or a zero sum returns false, which makes the caller drop that axis.
    if (sum <= 0 || usable <= 0)
        return false;
    bool changed = false;
    for (int &v : lengths) {
        const int fitted = int(std::nearbyint(double(usable) * v / double(sum)));
        // Only a real difference counts, so lengths already sized to the paper yield false and
        // stay untouched.
        changed = changed || fitted != v;
        v = fitted;
    }
    return changed;
}

} // namespace

TGrid::TGrid(QWidget *host)
    : FOwner(host), FWebBrowserServe(std::make_unique<TWebBrowserServe>()),
      FOleFiles(std::make_unique<EmbeddedDocumentFiles>())
{
    // FOleFiles is both sender and context, so the connection ends with it; this object owns
    // FOleFiles, so the captured this outlives every call.
    QObject::connect(FOleFiles.get(), &EmbeddedDocumentFiles::changed, FOleFiles.get(),
                     [this](int id, int nodeType, const QByteArray &bytes) {
                         embeddedChanged(id, nodeType, bytes);
                     });
}

TGrid::~TGrid()
{
    // FGridForm is a QPointer, so a window already destroyed along with its host gives null here
    // and nothing is deleted twice.
    delete FGridForm.data();
}

void TGrid::setHost(QWidget *host)
{
    FOwner = host;
    // With a null host only FOwner changes and the window stays where it is; a host without a
    // layout is given a vertical one.
    if (!FGridForm || !host)
        return;
    FGridForm->setParent(host);
    if (!host->layout())
        new QVBoxLayout(host);
    host->layout()->addWidget(FGridForm);
    FGridForm->show();
}

TGridForm *TGrid::GetGridForm()
{
    if (FGridForm)
        return FGridForm;
    // Made once; the web browser serve is bound to the new window's browser right away.
    FGridForm = new TGridForm(FOwner);
    FWebBrowserServe->bind(FGridForm->webBrowser());
    // Without an owner the window is left parentless and is not shown.
    if (FOwner) {
        // The host keeps its redrawing off until the window fills it.
        FOwner->setUpdatesEnabled(false);
        if (!FOwner->layout())
            new QVBoxLayout(FOwner);
        FOwner->layout()->addWidget(FGridForm);
        FGridForm->show();
        FOwner->setUpdatesEnabled(true);
        FOwner->update();
    }
    // A read-only request made before the window existed was only stored, so it takes effect here.
    applyReadOnly();
    return FGridForm;
}

cell::TCell *TGrid::GetCell() const
{
    return FGridForm ? FGridForm->cell() : nullptr;
}

cell::CellView *TGrid::GetCellView() const
{
    return FGridForm ? FGridForm->cellView() : nullptr;
}

// States ---------------------------------------------------------------------------------------

bool TGrid::Modified() const
{
    const cell::TCell *c = GetCell();
    // The unreadable state forces false even when the engine reports changes.
    return c && !FUnreadable && c->IsModified();
}

void TGrid::setModified(bool value)
{
    cell::TCell *c = GetCell();
    if (!c)
        return;
    // A stand-in for an unreadable table must never look like something to store.
    c->SetModified(value && !FUnreadable);
    // The window is told after every call, also when the flag was cleared.
    FGridForm->documentTouched();
}

bool TGrid::SheetReadOnly() const
{
    const cell::TCell *c = GetCell();
    return c && (c->WorkbookReadonly || FUnreadable);
}

void TGrid::setReadOnly(bool value)
{
    // Kept so that the request survives the unreadable state and applies to a window made later.
    FReadOnlyRequested = value;
    applyReadOnly();
}

void TGrid::applyReadOnly()
{
    cell::TCell *c = GetCell();
    if (!c)
        return;
    // Toolbars: an unreadable table turns them off; otherwise the administrator (SuperMan) always
    // gets them, anyone else only on an editable table.
    const bool readOnly = FReadOnlyRequested || FUnreadable;
    c->WorkbookReadonly = readOnly;
    const TAppIni *ini = TAppIni::instance();
    const bool administrator = ini && ini->SuperMan;
    FGridForm->Enabletoolbar(!FUnreadable && (administrator || !readOnly));
    // The repaint makes the new read-only state visible at once.
    if (cell::CellView *view = GetCellView())
        view->viewport()->update();
}

void TGrid::markUnreadable()
{
    FUnreadable = true;
    FUnreadableBound = false;
    if (cell::TCell *c = GetCell())
        c->SetModified(false);
    applyReadOnly();
}

void TGrid::clearUnreadable()
{
    // Returns early when the holder is readable; afterwards FReadOnlyRequested alone decides
    // read-only.
    if (!FUnreadable)
        return;
    FUnreadable = false;
    FUnreadableBound = false;
    applyReadOnly();
}

// Loading and storing --------------------------------------------------------------------------

bool TGrid::LoadCLLFromCompressStreamToCell(cell::TCell *cell, const QByteArray &stream,
                                             QString *error)
{
    // Static and holder-free: it touches neither the unreadable state nor the window.
    if (!cell) {
        if (error)
            *error = QStringLiteral("表格窗口不存在");
        return false;
    }
    QByteArray UNbuf;
    QString reason;
    // storedDocument unpacks the stream into UNbuf or fills reason; a positive ReadFromBuffer
    // result means the engine accepted the document, otherwise its LastError is passed on.
    if (!TStreamZip::storedDocument(stream, &UNbuf, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    if (cell->ReadFromBuffer(UNbuf) > 0)
        return true;
    if (error)
        *error = cell->LastError();
    return false;
}

bool TGrid::LoadCLLFromCompressStream(const QByteArray &stream, QString *error)
{
    cell::TCell *c = GetCell();
    // Without a window it fails without touching the unreadable state.
    if (!c) {
        if (error)
            *error = QStringLiteral("表格窗口不存在");
        return false;
    }
    if (LoadCLLFromCompressStreamToCell(c, stream, error)) {
        clearUnreadable();
        return true;
    }
    markUnreadable();
    return false;
}

bool TGrid::LoadStoredTable(const QByteArray &stream, const QString &caption)
{
    // GetGridForm makes the window first, so c is never null here.
    cell::TCell *c = GetGridForm()->cell();
    QString error;
    if (LoadCLLFromCompressStream(stream, &error))
        return true;
    c->ResetContent();
    markUnreadable();
    Msg::error(QStringLiteral("表格“%1”已损坏，不能打开: %2\n"
                              "现以只读空表显示，工程中保存的原表格不会被改写。")
                   .arg(caption, error));
    return false;
}

QByteArray TGrid::compressedDocument() const
{
    QByteArray stored;
    // The reason is dropped; a refusal leaves the array empty.
    documentForStoring(&stored);
    return stored;
}

bool TGrid::documentForStoring(QByteArray *stored, QString *why) const
{
    // Cleared first, so every false return hands out an empty array.
    stored->clear();
    const cell::TCell *c = GetCell();
    if (!c) {
        if (why)
            *why = QStringLiteral("表格窗口不存在");
        return false;
    }
    if (FUnreadable) {
        if (why)
            *why = QStringLiteral("表格“%1”读入时已损坏，不能存回工程").arg(nodeName);
        return false;
    }
    // The limit applies to the uncompressed document, checked before CompressStream runs.
    const QByteArray document = c->SaveToBuffer();
    // A stream holding more than a reader accepts would never open again: refuse it here,
    // while the table is still in the window.
    if (document.size() > qsizetype(TStreamZip::kMaxDocumentSize)) {
        if (why)
            *why = QStringLiteral("表格有 %1, 超过一个表格的上限 %2, 不能存回工程。"
                                  "请删去一些图片后再保存。")
                       .arg(TStreamZip::sizeText(quint64(document.size())),
                            TStreamZip::sizeText(TStreamZip::kMaxDocumentSize));
        return false;
    }
    *stored = TStreamZip::CompressStream(document, TStreamZip::Level::Default);
    return true;
}

// Settings put on a table ----------------------------------------------------------------------

bool TGrid::UpdataPageFoot()
{
    cell::TCell *c = GetCell();
    if (!c || FUnreadable)
        return false;
    const TAppIni *ini = TAppIni::instance();
    // Missing settings or three empty texts count as done with nothing changed.
    if (!ini || (ini->FootL + ini->FootM + ini->FootR).isEmpty())
        return true;
    const int current = c->GetCurSheet();
    // One undo group covers every sheet; PrintSetFoot and PrintSetHeadFont act on the current
    // sheet, hence the switch per sheet and the restore afterwards.
    c->BeginUndoGroup(QStringLiteral("页脚"));
    for (int s = 0; s < c->GetTotalSheets(); ++s) {
        c->SetCurSheet(s);
        c->PrintSetFoot(ini->FootL, ini->FootM, ini->FootR);
        // Style 1 is what the footer font has always been given.
        c->PrintSetHeadFont(c->FindFontIndex(QStringLiteral("宋体"), 1), 10, 1, 0);
    }
    c->EndUndoGroup();
    c->SetCurSheet(current);
    return true;
}

bool TGrid::UpdataDefaultPrintMargin()
{
    cell::TCell *c = GetCell();
    const TAppIni *ini = TAppIni::instance();
    // False when the setting is off or missing, as well as without a readable table.
    if (!c || FUnreadable || !ini || !ini->UpdataCelPrintMargin)
        return false;
    const int current = c->GetCurSheet();
    // Sheets without right or bottom margin are overlay forms: their margins are exact.
    QList<int> sheets;
    // Sheets are collected first so that no empty undo group is opened when every sheet is
    // skipped.
    for (int s = 0; s < c->GetTotalSheets(); ++s) {
        const cell::PrintSetup *p = c->printSetup(s);
        if (p && p->margins[int(cell::MarginSide::Right)] != 0
            && p->margins[int(cell::MarginSide::Bottom)] != 0)
            sheets.append(s);
    }
    if (sheets.isEmpty())
        return true;
    c->BeginUndoGroup(QStringLiteral("缺省边距"));
    for (int s : std::as_const(sheets)) {
        c->SetCurSheet(s);
        c->PrintSetMargin(ini->marginLeft(), ini->marginTop(), ini->marginRight(),
                          ini->marginBottom());
    }
    c->EndUndoGroup();
    c->SetCurSheet(current);
    return true;
}

bool TGrid::FitllPageWidth(int iType)
{
    cell::TCell *c = GetCell();
    if (!c || !onTablePage())
        return false;
    // iType 3 sets both axes; 2 or any other value sets neither and returns false.
    const bool vertical = iType == 0 || iType == 3;
    const bool horizontal = iType == 1 || iType == 3;
    if (!vertical && !horizontal)
        return false;
    // Checks run in order: table page, read-only refusal, then the question; a declined question
    // changes nothing.
    if (SheetReadOnly()) {
        Msg::error(kReadOnlyRefusal);
        return false;
    }
    if (Msg::question(kTitleHint, kFitQuestion) != MsgButton::Yes)
        return false;
    // A cell still being edited is committed so its text is in the document before sizes are read.
    GetCellView()->commitEdit();

    // Every sheet is planned first, so that a table with nothing to scale is left untouched.
    struct Plan
    {
        int sheet;
        QList<int> heights;  // rows 1 … count-1, empty when they stay
        QList<int> widths;   // columns 1 … count-1, empty when they stay
    };
    QList<Plan> plans;
    using cell::MarginSide;
    for (int s = 0; s < c->GetTotalSheets(); ++s) {
        const cell::PrintSetup *p = c->printSetup(s);
        if (!p)
            continue;
        // Orientation 1 swaps the paper sides, so a 2100 by 2970 paper is 2970 wide. Example:
        // height 2970 with top and bottom margins of 250 leaves 2970 − 500 − 40 = 2430 for the
        // rows.
        const bool landscape = p->orientation == 1;
        const int paperWidth = landscape ? p->paperHeight : p->paperWidth;
        const int paperHeight = landscape ? p->paperWidth : p->paperHeight;
        Plan plan{s, {}, {}};
        if (vertical) {
            // Heights fill the paper between the top and bottom margins.
            const int usable = paperHeight - p->margins[int(MarginSide::Top)]
                - p->margins[int(MarginSide::Bottom)] - kFitAllowance;
            // Row and column 0 are skipped, so index i of a plan is line i + 1 when applied below.
            for (int r = 1; r < c->GetRows(s); ++r)
                plan.heights.append(c->GetRowHeight(0, r, s));
            if (!fitLengths(plan.heights, usable))
                plan.heights.clear();
        }
        if (horizontal) {
            // Widths fill the paper between the left and right margins.
            const int usable = paperWidth - p->margins[int(MarginSide::Left)]
                - p->margins[int(MarginSide::Right)] - kFitAllowance;
            for (int col = 1; col < c->GetCols(s); ++col)
                plan.widths.append(c->GetColWidth(0, col, s));
            if (!fitLengths(plan.widths, usable))
                plan.widths.clear();
        }
        // A sheet joins the plans only when one of its axes actually changes.
        if (!plan.heights.isEmpty() || !plan.widths.isEmpty())
            plans.append(plan);
    }
    if (plans.isEmpty())
        return false;

    // Every sheet changes inside one undo group, so one undo restores the whole table.
    c->BeginUndoGroup(QStringLiteral("自适应纸张"));
    for (const Plan &plan : std::as_const(plans)) {
        for (int i = 0; i < plan.heights.size(); ++i)
            c->SetRowHeight(0, plan.heights.at(i), i + 1, plan.sheet);
        for (int i = 0; i < plan.widths.size(); ++i)
            c->SetColWidth(0, plan.widths.at(i), i + 1, plan.sheet);
    }
    c->EndUndoGroup();
    return true;
}

// Pages, printing ------------------------------------------------------------------------------

void TGrid::ActivePage(int index)
{
    GetGridForm()->ActivePage(index);
}

bool TGrid::onTablePage() const
{
    // False without a window.
    return FGridForm && FGridForm->activePageIndex() == TGridForm::Cell_TabSheet;
}

bool TGrid::PageSetup(int sheet)
{
    if (!FGridForm)
        return false;
    switch (FGridForm->activePageIndex()) {
    case TGridForm::WebBrowser_TabSheet:
        return FWebBrowserServe->PageSetup();
    case TGridForm::Cell_TabSheet: {
        cell::TCell *c = GetCell();
        // A sheet outside the range, such as -1 or -2, leaves the current sheet as it is.
        if (sheet >= 0 && sheet < c->GetTotalSheets())
            c->SetCurSheet(sheet);
        if (!GetCellView()->PrintPageSetup())
            return false;
        // A read-only table is not marked modified even after the set-up dialog succeeded.
        if (!SheetReadOnly())
            setModified(true);
        return true;
    }
    default:
        return false;
    }
}

// Prints or previews the visible page: the web page through its own printer, the table
// through the grid, the picture as the viewer shows it (no preview); other pages have nothing
// to print.
bool TGrid::printVisiblePage(bool preview, int sheet)
{
    if (!FGridForm)
        return false;
    switch (FGridForm->activePageIndex()) {
    case TGridForm::WebBrowser_TabSheet:
        return preview ? FWebBrowserServe->Preview() : FWebBrowserServe->Print();
    case TGridForm::ShowPic_TabSheet:
        // The picture page has no preview, so a preview request gives false.
        return !preview && FGridForm->printPicture();
    case TGridForm::Cell_TabSheet: {
        cell::CellView *view = GetCellView();
        // A positive result from the view means success; otherwise its last error, when it has
        // one, is shown as a hint.
        if ((preview ? view->PrintPreview(1, sheet) : view->PrintSheet(1, sheet)) > 0)
            return true;
        if (!view->PrintLastError().isEmpty())
            Msg::hint(view->PrintLastError());
        return false;
    }
    default:
        return false;
    }
}

bool TGrid::Print(int sheet)
{
    return printVisiblePage(false, sheet);
}

bool TGrid::Preview(int sheet)
{
    return printVisiblePage(true, sheet);
}

bool TGrid::CheckPrinter()
{
    // Only the presence of any printer is tested.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return true;
    Msg::box(kTitleError, kNoPrinter, MsgIcon::Error);
    return false;
}

int TGrid::ID() const
{
    // -1 without a window.
    return FGridForm ? FGridForm->FID : -1;
}

void TGrid::setID(int id)
{
    // Example: after a failed load, setID(12) binds generation g; setID(15) while the content
    // generation is still g keeps the table unreadable under the new ID; once the generation
    // differs, the next setID ends the state.
    if (FUnreadable) {
        const cell::TCell *c = GetCell();
        const quint64 generation = c ? c->contentGeneration() : 0;
        if (!FUnreadableBound) {
            // The first ID after the failed load is the node of the unreadable document.
            FUnreadableBound = true;
            FUnreadableID = id;
            FUnreadableGeneration = generation;
        } else if (generation == FUnreadableGeneration) {
            // Still the same stand-in: the node was renumbered or put aside.
            FUnreadableID = id;
        } else {
            clearUnreadable();
        }
    }
    // Without a window the ID is not kept anywhere.
    if (FGridForm)
        FGridForm->FID = id;
}

int TGrid::NodeType() const
{
    return FGridForm ? FGridForm->FNodeType : 0;
}

void TGrid::setNodeType(int nodeType)
{
    if (FGridForm)
        FGridForm->FNodeType = nodeType;
}

// Cell definitions -----------------------------------------------------------------------------

int TGrid::BianHao(const QString &number)
{
    if (!FGridForm || FUnreadable)
        return 0;
    return FGridForm->setBianHao(number);
}

int TGrid::buwei(const QString &position)
{
    if (!FGridForm || FUnreadable)
        return 0;
    return FGridForm->setBuWei(position);
}

int TGrid::UpdataEngineeringInfo(bool refresh)
{
    // The program's own fill of a table it just made: no question and no message.
    if (!FGridForm || FUnreadable || SheetReadOnly())
        return -1;
    // GetCell is non-null here because FGridForm was checked; the operation date is the one
    // TGridForm keeps.
    return CellDefinitions::UpdataEngineeringInfo(*GetCell(), FGridForm->infoServer(), TInfoServer::currentItem(),
                                                  TGridForm::operationDate(), refresh);
}

} // namespace lumora
