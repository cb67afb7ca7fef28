// TGridForm: what the cell definitions make of the grid's events - the edit pipeline, double
// clicks, left clicks, choices in alternative groups, the information fill and the cell menu.
#include "editor/ui/TGridForm.h"

#include "base/TAppIni.h"
#include "base/WindowMessages.h"
#include "cell/TCell.h"
#include "cell/formula/CellAddress.h"
#include "cell/view/CellView.h"
#include "editor/CellDefinitions.h"
#include "editor/EditPipeline.h"
#include "editor/ui/EditorHooks.h"
#include "editor/ui/TDateInputForm.h"
#include "editor/ui/TValueChooser.h"
#include "info/ParticipantKey.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "numbering/TAxisServer.h"
#include "platform/MessageService.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace lumora {

namespace {

// The date last chosen in the date dialog, shared by every TGridForm; it stays invalid until a
// date is chosen, so operationDate falls back to today.
QDate gOperationDate;

// The cell input type of read-only cells; the choosers and the date fill skip such cells.
constexpr int kReadOnlyType = 5;

} // namespace

EditorHooks &editorHooks()
{
    // One hooks object for the whole program, made on first call; every optional hook is checked
    // at the moment it is used, so hooks set later still take effect.
    static EditorHooks hooks;
    return hooks;
}

QDate TGridForm::operationDate()
{
    return gOperationDate.isValid() ? gOperationDate : QDate::currentDate();
}

void TGridForm::setOperationDate(const QDate &date)
{
    // Invalid dates are ignored, so the previous operation date is kept.
    if (date.isValid())
        gOperationDate = date;
}

TInfoServer &TGridForm::infoServer()
{
    // A server given through setInfoServer wins; otherwise the form makes its own over
    // TConfigConn's instance on first use and owns it.
    if (mInfo)
        return *mInfo;
    if (!mOwnInfo)
        mOwnInfo = std::make_unique<TInfoServer>(TConfigConn::instance());
    return *mOwnInfo;
}

void TGridForm::setInfoServer(TInfoServer *info)
{
    // The form does not take ownership; passing nullptr goes back to the form's own server.
    mInfo = info;
}

bool TGridForm::refuseChange()
{
    // Read-only is checked before protection, so a read-only table reports the read-only message
    // even when its sheet is also protected.
    if (cell()->WorkbookReadonly) {
        Msg::error(QStringLiteral("不能修改只读表格!"));
        return true;
    }
    if (cell()->IsSheetProtected(cell()->GetCurSheet())) {
        Msg::error(QStringLiteral("表页已保护，不能修改!"));
        return true;
    }
    return false;
}

void TGridForm::connectCellEvents()
{
    // Read-only cells are shown light grey.
    cell()->RdonlyCellColor = 14737632;
    connect(mCellView, &cell::CellView::OnEditStart, this, &TGridForm::editStarted);
    // Must be a direct connection: editFinished answers through the text and approve references,
    // and a queued call would run after the grid had already used them.
    connect(mCellView, &cell::CellView::OnEditFinish, this, &TGridForm::editFinished,
            Qt::DirectConnection);
    connect(mCellView, &cell::CellView::OnMouseDClick, this, &TGridForm::cellDoubleClicked);
    connect(mCellView, &cell::CellView::OnMouseLClick, this, &TGridForm::cellClicked);
    connect(mCellView, &cell::CellView::OnSelChanged, this, [this] { selectionChanged(); });
    connect(mCellView, &cell::CellView::OnDropCellSelected, this,
            [this](int col, int row, int) { choiceMade(col, row); });
    connect(mCellView, &cell::CellView::OnCheckCellChanged, this, &TGridForm::choiceMade);
    // Remembers the selected floating picture together with the sheet it was on.
    connect(mCellView, &cell::CellView::OnSelectFloatImage, this, [this](const QString &name) {
        SelectFloatImagename = name;
        SelectFloatImageSheet = cell()->GetCurSheet();
    });
    // Only section 1, the cell area, gets the editor's menu here; the label menus are connected by
    // connectLabelMenus below.
    connect(mCellView, &cell::CellView::OnMenuStart, this, [this](int section, int, int) {
        if (section != 1)
            return;
        // The cell area's menu is the editor's own; the control adds no entries.
        if (QMenu *menu = cellMenu())
            menu->popup(QCursor::pos());
    });
    connectLabelMenus();
    connectPictureEvents();
}

// Editing ------------------------------------------------------------------------------------------

void TGridForm::editStarted(int col, int row)
{
    // The finish signal carries no position, so the start's cell is kept for editFinished, which
    // uses it and clears it.
    mEditCol = col;
    mEditRow = row;
    refreshToolbarState();
}

void TGridForm::editFinished(QString &text, bool &approve)
{
    cell::TCell &c = *cell();
    const int sheet = c.GetCurSheet();
    // A position of 0 means no start was recorded, so the current cell is used instead.
    const int col = mEditCol > 0 ? mEditCol : c.GetCurrentCol();
    const int row = mEditRow > 0 ? mEditRow : c.GetCurrentRow();
    // Cleared at once, so a later finish without a start does not reuse this position.
    mEditCol = mEditRow = 0;
    // A refused edit is rejected before any text processing; refuseChange is called here only for
    // its message.
    if (c.WorkbookReadonly || c.IsSheetProtected(sheet)) {
        approve = false;
        refuseChange();
        return;
    }
    const TAppIni *ini = TAppIni::instance();
    TAxisServer &axis = TAxisServer::instance();
    // The axis brackets are taken from the ini on each edit, so the pipeline decides the text with
    // the current settings.
    if (ini)
        axis.setAxisBrackets(ini->AxisBegin, ini->AxisEnd);
    // The decided text is written back through the reference, so the grid receives the changed
    // text.
    text = EditPipeline::decidedText(text, axis);
    approve = true;
    // The text goes in here, with the calculations that follow it, as one step; the grid then
    // finds the cell already holding it.
    EditPipeline::apply(c, sheet, col, row, text, editPipelineHooks(), !ini || ini->ZDPingDing);
    QString error;
    // Only a Failed result is reported; every other learn result stays silent.
    if (EditPipeline::learn(c, sheet, col, row, text, infoServer(), TInfoServer::currentItem(), &error)
        == EditPipeline::Learned::Failed)
        Msg::error(error);
}

// Double click ---------------------------------------------------------------------------------------

void TGridForm::cellDoubleClicked(int col, int row)
{
    cell::TCell &c = *cell();
    // A double click on a read-only table runs AddFromTemplate instead of any chooser.
    if (c.WorkbookReadonly) {
        AddFromTemplate();
        return;
    }
    refreshToolbarState();
    const int sheet = c.GetCurSheet();
    // A merged area's definition is the note of its first cell.
    int c2 = col, r2 = row;
    // Moves col and row to the merged area's first cell; c2 and r2 are not used afterwards.
    c.GetMergeRange(col, row, sheet, col, row, c2, r2);
    const QStringList lines = CellDefinitions::noteLines(c, col, row, sheet);
    const qsizetype n = lines.size();
    // This does not return, so a one-line 日期 note also reaches the branch below with 日期 as its
    // key.
    if (n == 1 && lines.first().trimmed() == QStringLiteral("日期"))
        showDateDialog();
    if ((n >= 90 || (n >= 1 && n < 79)) && c.GetCellType(col, row, sheet) != kReadOnlyType) {
        // Lines count from 0: the key of a long note is its line 90, absent in a note of
        // exactly 90 lines (nothing opens then).
        const QString key = (n >= 90 ? lines.value(90) : lines.first()).trimmed();
        if (key.isEmpty())
            return;
        // AssesCell skips the common-terms chooser ("2") and goes straight on to the participant
        // and project-item choosers.
        const bool asses = key.compare(QStringLiteral("AssesCell"), Qt::CaseInsensitive) == 0;
        if (!asses && ShowValueChooser(QStringLiteral("2"), key))
            return;
        const EditorHooks &hooks = editorHooks();
        // Each participant hook is tried only when it is set and the key fits it; a false answer
        // moves on to the next chooser.
        if (ParticipantKey::isSubcontractorKey(key) && hooks.openSubcontractorChooser
            && hooks.openSubcontractorChooser(key, this))
            return;
        if (ParticipantKey::isCrewKey(key) && hooks.openCrewChooser && hooks.openCrewChooser(key, this))
            return;
        // The project-item chooser ("0") is the last thing tried, and its result is ignored.
        ShowValueChooser(QStringLiteral("0"), key);
        return;
    }
    if (n >= 80 && n <= 89) {
        const QString key = lines.value(80).trimmed();
        if (!key.isEmpty() && editorHooks().showClause)
            editorHooks().showClause(key, this);
    }
}

bool TGridForm::ShowValueChooser(const QString &kind, const QString &key)
{
    QStringList lines;
    // A blank key, a failed lookup or an empty list also hides an open chooser, so it stops
    // showing another cell's values.
    if (key.trimmed().isEmpty()
        || !infoServer().FindInfoValue(kind, key, TInfoServer::currentItem(), &lines)
        || lines.isEmpty()) {
        if (mValueChooser)
            mValueChooser->hide();
        return false;
    }
    TValueChooser *chooser = valueChooser();
    chooser->bind(key, lines);
    chooser->showAtLeftEdge();
    return true;
}

TValueChooser *TGridForm::valueChooser()
{
    if (!mValueChooser) {
        mValueChooser = new TValueChooser(this);
        // The new chooser is passed to the registerChooserWindow hook when one is set; the chooser
        // is made only once.
        if (editorHooks().registerChooserWindow)
            editorHooks().registerChooserWindow(mValueChooser);
        // A choice goes into the first cell of the current cell's merged area, as it stands when
        // the choice is made; a read-only target is skipped silently.
        connect(mValueChooser, &TValueChooser::chosen, this, [this](const QString &text) {
            cell::TCell &c = *cell();
            const int sheet = c.GetCurSheet();
            int col = c.GetCurrentCol(), row = c.GetCurrentRow(), c2 = col, r2 = row;
            c.GetMergeRange(col, row, sheet, col, row, c2, r2);
            if (c.WorkbookReadonly || c.IsSheetProtected(sheet) || c.GetCellInput(col, row, sheet) == kReadOnlyType)
                return;
            // An open in-cell edit is committed first, before the chosen text is written.
            mCellView->commitEdit();
            EditPipeline::apply(c, sheet, col, row, text, editPipelineHooks(),
                                !TAppIni::instance() || TAppIni::instance()->ZDPingDing);
        });
    }
    return mValueChooser;
}

TDateInputForm *TGridForm::dateDialog()
{
    if (!mDateDialog) {
        mDateDialog = new TDateInputForm(this);
        if (editorHooks().registerChooserWindow)
            editorHooks().registerChooserWindow(mDateDialog);
        connect(mDateDialog, &TDateInputForm::dateChosen, this, [this](const QString &text, const QDate &date) {
            // The date is remembered even when the change is refused, so the next dialog opens on
            // it.
            setOperationDate(date);
            if (refuseChange())
                return;
            // One undo step: only each merged area's first cell, or a lone cell, gets number type
            // 7 and the dialog's text.
            changeSelection(QStringLiteral("填写日期"), [&text](cell::TCell *c, int col, int row, int s) {
                int c1, r1, c2, r2;
                c->GetMergeRange(col, row, s, c1, r1, c2, r2);
                if (c1 != col || r1 != row || c->GetCellInput(col, row, s) == kReadOnlyType)
                    return;
                c->SetCellNumType(col, row, s, 7);
                c->SetCellString(col, row, s, text);
            });
        });
    }
    return mDateDialog;
}

void TGridForm::showDateDialog()
{
    // The other chooser windows are hidden, so only the date dialog shows.
    if (mValueChooser)
        mValueChooser->hide();
    if (editorHooks().hideParticipantChooser)
        editorHooks().hideParticipantChooser();
    TDateInputForm *dialog = dateDialog();
    dialog->reset(operationDate());
    // Uses the form's screen, else the primary screen; with neither, the dialog moves to 0,100 of
    // an empty rectangle.
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = shown ? shown->availableGeometry() : QRect();
    dialog->move(area.left(), area.top() + 100);
    dialog->show();
    dialog->raise();
}

// Clicks and selection ----------------------------------------------------------------------------------

void TGridForm::cellClicked(int col, int row)
{
    if (cell()->WorkbookReadonly) {
        // A read-only table only shows 只读 in status slot 4; the toolbars are not refreshed.
        ShowStatusText(QStringLiteral("只读"), 4);
        return;
    }
    // Otherwise the clicked cell's address goes to status slot 1.
    ShowStatusText(cell::CellAddress::format(col, row), 1);
    refreshToolbarState();
}

void TGridForm::selectionChanged()
{
    refreshToolbarState();
    // A new selection hides the floating choosers, since what they offered belonged to the
    // previous cell.
    if (mValueChooser)
        mValueChooser->hide();
    if (mDateDialog)
        mDateDialog->hide();
    if (editorHooks().hideParticipantChooser)
        editorHooks().hideParticipantChooser();
}

void TGridForm::choiceMade(int col, int row)
{
    cell::TCell &c = *cell();
    if (c.WorkbookReadonly)
        return;
    // Passes the changed cell on the current sheet to the cell definitions' alternative-group
    // handling; read-only tables are left alone.
    CellDefinitions::clearAlternativeGroups(c, c.GetCurSheet(), col, row);
}

// The information fill ------------------------------------------------------------------------------------

int TGridForm::setBianHao(const QString &number)
{
    // Unlike the fill commands, this goes through no refuseChange check.
    return CellDefinitions::BianHao(*cell(), number);
}

int TGridForm::setBuWei(const QString &position)
{
    return CellDefinitions::BuWei(*cell(), position);
}

int TGridForm::UpdataEngineeringInfoExecute()
{
    if (refuseChange())
        return -1;
    // An open edit is committed first, so the fill sees its text.
    mCellView->commitEdit();
    // false fills only the empty cells; UpdataPJInfoExecute passes true to refill every
    // information cell.
    return CellDefinitions::UpdataEngineeringInfo(*cell(), infoServer(), TInfoServer::currentItem(),
                                                  operationDate(), false);
}

int TGridForm::UpdataPJInfoExecute()
{
    if (refuseChange())
        return -1;
    // Cancelling the question returns -1, the same as a refusal.
    if (!Msg::confirm(kTitleHint, QStringLiteral("是否要刷新表格中工程基本信息?点击<确认>开始. ")))
        return -1;
    mCellView->commitEdit();
    return CellDefinitions::UpdataEngineeringInfo(*cell(), infoServer(), TInfoServer::currentItem(),
                                                  operationDate(), true);
}

} // namespace lumora
