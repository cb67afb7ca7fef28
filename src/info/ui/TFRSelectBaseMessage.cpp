/*
 * Keeps one top-level chooser window for a participant table, held in gChooser and created on
 * first use. OpenSubcontractorChooser and OpenCrewChooser check the key and the project
 * connection, then call open. open stores the previous grid, loads the rows for the key's
 * discipline and the current item, and remembers the asking cell. The grid has a read-only first
 * column, editable data columns and a last mark column holding "yes" or "no". Edits raise
 * mModified unless mFilling is set during programmatic filling. They are stored on the next open,
 * on close, on a non-spontaneous hide and through storePending.
 */
#include "info/ui/TFRSelectBaseMessage.h"

#include "cell/TCell.h"
#include "info/ParticipantKey.h"
#include "info/ParticipantTable.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora {

namespace {

// The mark column's only texts: paint ticks exactly "yes", and setRow turns anything else into
// "no".
const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");

// Null until instance() creates the window; the destructor resets it so existing() never returns a
// deleted window.
TFRSelectBaseMessage *gChooser = nullptr;

// QPointer entries become null when their window is deleted, and open skips those.
QList<QPointer<QWidget>> &companions()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Draws the mark column as a check box centred in the cell, ticked for "yes".
class MarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the item background and selection without text, then a check box the style's indicator
    // size, centred. A 13-by-13 indicator in a cell centred at (50,20) gets top-left (44,14).
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        QStyleOptionButton box;
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
        box.rect = QRect(option.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2),
                         indicator.size());
        box.state = QStyle::State_Enabled
                    | (index.data(Qt::DisplayRole).toString() == kYes ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    }
};

} // namespace

TFRSelectBaseMessage::TFRSelectBaseMessage(TConfigConn &connections, QWidget *parent)
    : QWidget(parent, Qt::Window), mTable(std::make_unique<ParticipantTable>(connections))
{
    setObjectName(QStringLiteral("TFRSelectBaseMessage"));
    setWindowTitle(QStringLiteral("选择项目基本信息"));
    resize(620, 300);
    move(0, 100);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    upButton = new QPushButton(QStringLiteral("上移"), this);
    downButton = new QPushButton(QStringLiteral("下移"), this);
    addButton = new QPushButton(QStringLiteral("增加"), this);
    chooseButton = new QPushButton(QStringLiteral("选取并退出"), this);
    quitButton = new QPushButton(QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(upButton);
    buttons->addWidget(downButton);
    buttons->addWidget(addButton);
    buttons->addStretch(1);
    buttons->addWidget(chooseButton);
    buttons->addWidget(quitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);

    // A single click on the last column moves the default mark to that row.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == StringGrid1->columnCount() - 1)
            markDefault(row);
    });
    // Only user edits count. Filling and swapping set mFilling so their itemChanged signals are
    // ignored.
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this] {
        if (!mFilling)
            mModified = true;
    });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        const QTableWidgetItem *item = StringGrid1->item(row, column);
        SelectedString = item ? item->text() : QString();
        updateButtons();
    });
    connect(upButton, &QPushButton::clicked, this, &TFRSelectBaseMessage::moveUp);
    connect(downButton, &QPushButton::clicked, this, &TFRSelectBaseMessage::moveDown);
    connect(addButton, &QPushButton::clicked, this, &TFRSelectBaseMessage::addRow);
    connect(chooseButton, &QPushButton::clicked, this, &TFRSelectBaseMessage::chooseAndClose);
    connect(quitButton, &QPushButton::clicked, this, &QWidget::close);
}

TFRSelectBaseMessage::~TFRSelectBaseMessage()
{
    if (gChooser == this)
        gChooser = nullptr;
}

TFRSelectBaseMessage *TFRSelectBaseMessage::existing()
{
    return gChooser;
}

TFRSelectBaseMessage &TFRSelectBaseMessage::instance()
{
    if (!gChooser) {
        gChooser = new TFRSelectBaseMessage(TConfigConn::instance());
        // Closing this window must not end the application as if it were the last main window.
        gChooser->setAttribute(Qt::WA_QuitOnClose, false);
        // The window lives for the rest of the run; it goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, gChooser, &QObject::deleteLater);
    }
    return *gChooser;
}

// Returns false without showing anything when the key is not a subcontractor key or no project
// file is open.
bool TFRSelectBaseMessage::OpenSubcontractorChooser(const QString &key, cell::TCell *cell, QObject *cellOwner)
{
    if (!ParticipantKey::isSubcontractorKey(key) || !TConfigConn::instance().PJFileConn())
        return false;
    return instance().open(ParticipantTable::Subcontractors, key, cell, cellOwner);
}

bool TFRSelectBaseMessage::OpenCrewChooser(const QString &key, cell::TCell *cell, QObject *cellOwner)
{
    if (!ParticipantKey::isCrewKey(key) || !TConfigConn::instance().PJFileConn())
        return false;
    return instance().open(ParticipantTable::Crews, key, cell, cellOwner);
}

// True when there is no window or nothing failed to store. A false result comes after the error
// was shown.
bool TFRSelectBaseMessage::storePending()
{
    return !gChooser || gChooser->storeIfChanged();
}

void TFRSelectBaseMessage::forgetProject()
{
    if (!gChooser)
        return;
    // Whatever could be stored was stored before the close; nothing may go into the next project.
    gChooser->mModified = false;
    // mBound is cleared before hide(). hideEvent's storeIfChanged therefore returns at once and
    // writes nothing.
    gChooser->mBound = false;
    gChooser->mCell = nullptr;
    gChooser->mCellOwner.clear();
    gChooser->hide();
}

void TFRSelectBaseMessage::registerCompanionWindow(QWidget *window)
{
    if (window && !companions().contains(window))
        companions().append(window);
}

cell::TCell *TFRSelectBaseMessage::Cell1() const
{
    // mHasOwner tells "no owner given" from "owner given and since destroyed"; only the second
    // yields null.
    if (!mCell || (mHasOwner && !mCellOwner))
        return nullptr;
    // Another table loaded into the same control is not the one that asked.
    return mCell->contentGeneration() == mCellGeneration ? mCell : nullptr;
}

// Returns true while the window shows the previous, unstored grid. It returns false only when
// loading fails, and then the window keeps its old binding and rows.
bool TFRSelectBaseMessage::open(int mode, const QString &key, cell::TCell *cell, QObject *cellOwner)
{
    for (const QPointer<QWidget> &window : std::as_const(companions())) {
        if (window)
            window->hide();
    }
    // The grid on screen belongs to the previous key: stored before anything else is shown.
    if (!storeIfChanged()) {
        show();
        raise();
        return true;
    }
    const ParticipantKey parsed = ParticipantKey::parse(
        key, mode == ParticipantTable::Crews ? ParticipantKey::Kind::Crew : ParticipantKey::Kind::Subcontractor);
    QList<QStringList> rows;
    QString error;
    const int pjid = TInfoServer::currentItem();
    if (!mTable->load(mode, parsed.discipline, pjid, &rows, &error)) {
        Msg::error(error);
        return false;
    }
    // Any mode other than Crews is treated as Subcontractors.
    Fworkmode = mode == ParticipantTable::Crews ? ParticipantTable::Crews : ParticipantTable::Subcontractors;
    tablename = ParticipantTable::tableName(Fworkmode);
    ZYMC = parsed.discipline;
    Fpjid = pjid;
    mCell = cell;
    mCellOwner = cellOwner;
    mHasOwner = cellOwner != nullptr;
    // Recorded so Cell1 can tell whether the cell still holds the same content when a row is
    // chosen.
    mCellGeneration = cell ? cell->contentGeneration() : 0;
    mBound = true;
    loadGrid(rows);
    show();
    raise();
    activateWindow();
    return true;
}

void TFRSelectBaseMessage::loadGrid(const QList<QStringList> &rows)
{
    mFilling = true;
    StringGrid1->clear();
    const QStringList captions = ParticipantTable::captions(Fworkmode);
    // One column per caption plus one. The header gives column 0 an empty caption and shifts the
    // captions one column right.
    StringGrid1->setColumnCount(int(captions.size()) + 1);
    StringGrid1->setHorizontalHeaderLabels(QStringList{QString()} + captions);
    StringGrid1->setItemDelegateForColumn(StringGrid1->columnCount() - 1, nullptr);
    StringGrid1->setItemDelegateForColumn(StringGrid1->columnCount() - 1, new MarkDelegate(StringGrid1));
    QHeaderView *header = StringGrid1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Data columns are 130 wide, except a narrower column 3 in subcontractor mode. Column 0 and
    // the mark column are 30.
    for (int c = 1; c < StringGrid1->columnCount() - 1; ++c)
        StringGrid1->setColumnWidth(c, Fworkmode == ParticipantTable::Subcontractors && c == 3 ? 100 : 130);
    StringGrid1->setColumnWidth(0, 30);
    StringGrid1->setColumnWidth(StringGrid1->columnCount() - 1, 30);
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        setRow(r, rows.at(r));
    mFilling = false;
    mModified = false;
    // Column 1 is the first editable column, so the cursor starts there.
    if (StringGrid1->rowCount() > 0)
        StringGrid1->setCurrentCell(0, 1);
    updateButtons();
}

void TFRSelectBaseMessage::setRow(int row, const QStringList &values)
{
    const int last = StringGrid1->columnCount() - 1;
    for (int c = 0; c <= last; ++c) {
        auto *item = new QTableWidgetItem(c < values.size() ? values.at(c) : QString());
        // Column 0 and the mark column are read-only; the mark changes only through markDefault.
        if (c == 0 || c == last)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c == last && item->text() != kYes)
            item->setText(kNo);
        StringGrid1->setItem(row, c, item);
    }
}

QList<QStringList> TFRSelectBaseMessage::gridRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < StringGrid1->columnCount(); ++c) {
            const QTableWidgetItem *item = StringGrid1->item(r, c);
            row << (item ? item->text() : QString());
        }
        rows << row;
    }
    return rows;
}

// Leaves exactly one "yes", on row. last < 1 guards a grid without data columns.
void TFRSelectBaseMessage::markDefault(int row)
{
    const int last = StringGrid1->columnCount() - 1;
    if (row < 0 || row >= StringGrid1->rowCount() || last < 1)
        return;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        if (QTableWidgetItem *item = StringGrid1->item(r, last))
            item->setText(r == row ? kYes : kNo);
    }
    mModified = true;
}

// Starts at column 1, so column 0 keeps its row position while the data and the mark move.
void TFRSelectBaseMessage::swapRows(int a, int b)
{
    mFilling = true;
    for (int c = 1; c < StringGrid1->columnCount(); ++c) {
        QTableWidgetItem *first = StringGrid1->takeItem(a, c);
        QTableWidgetItem *second = StringGrid1->takeItem(b, c);
        StringGrid1->setItem(a, c, second);
        StringGrid1->setItem(b, c, first);
    }
    mFilling = false;
    mModified = true;
}

void TFRSelectBaseMessage::moveUp()
{
    const int row = StringGrid1->currentRow();
    if (row < 1)
        return;
    swapRows(row, row - 1);
    // std::max keeps the cursor off the read-only column 0.
    StringGrid1->setCurrentCell(row - 1, std::max(1, StringGrid1->currentColumn()));
    updateButtons();
}

void TFRSelectBaseMessage::moveDown()
{
    const int row = StringGrid1->currentRow();
    if (row < 0 || row + 1 >= StringGrid1->rowCount())
        return;
    swapRows(row, row + 1);
    StringGrid1->setCurrentCell(row + 1, std::max(1, StringGrid1->currentColumn()));
    updateButtons();
}

// Without a bound key there is no table to store into, so no row is added.
void TFRSelectBaseMessage::addRow()
{
    if (!mBound)
        return;
    mFilling = true;
    const int row = StringGrid1->rowCount();
    StringGrid1->setRowCount(row + 1);
    setRow(row, ParticipantTable::blankRow(Fworkmode, kNo));
    mFilling = false;
    StringGrid1->setCurrentCell(row, 1);
    updateButtons();
}

void TFRSelectBaseMessage::updateButtons()
{
    const int row = StringGrid1->currentRow();
    upButton->setEnabled(row > 0);
    downButton->setEnabled(row >= 0 && row + 1 < StringGrid1->rowCount());
    // Choosing needs both a bound key and a current row.
    chooseButton->setEnabled(mBound && row >= 0);
}

bool TFRSelectBaseMessage::storeGrid(QString *error)
{
    QList<QStringList> rows = gridRows();
    // store may rewrite rows. Column 0 of each stored row is copied back into the grid, with
    // mFilling set so this does not mark the grid modified again.
    if (!mTable->store(Fworkmode, ZYMC, Fpjid, &rows, error))
        return false;
    mFilling = true;
    for (int r = 0; r < rows.size() && r < StringGrid1->rowCount(); ++r) {
        if (QTableWidgetItem *item = StringGrid1->item(r, 0))
            item->setText(rows.at(r).value(0));
    }
    mFilling = false;
    mModified = false;
    return true;
}

bool TFRSelectBaseMessage::storeIfChanged()
{
    if (!mBound)
        return true;
    // A cell being typed into counts as typed.
    QWidget *editor = QApplication::focusWidget();
    // Commits an open cell editor first. The resulting itemChanged raises mModified before it is
    // checked below.
    if (editor && StringGrid1->viewport()->isAncestorOf(editor))
        QMetaObject::invokeMethod(StringGrid1, "commitData", Q_ARG(QWidget *, editor));
    if (!mModified)
        return true;
    QString error;
    if (storeGrid(&error))
        return true;
    Msg::error(error);
    return false;
}

void TFRSelectBaseMessage::chooseAndClose()
{
    const int row = StringGrid1->currentRow();
    if (row >= 0) {
        // The row is written only into a cell that still holds the content it had when open ran.
        // close then stores any pending edits.
        if (cell::TCell *cell = Cell1())
            ParticipantTable::writeIntoSheet(*cell, Fworkmode, ZYMC, gridRows().at(row));
    }
    close();
}

void TFRSelectBaseMessage::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when storing fails, so the edits are not lost.
    if (!storeIfChanged()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFRSelectBaseMessage::hideEvent(QHideEvent *event)
{
    // Hidden by the table editor or another window: the edits go to the project now.
    if (!event->spontaneous())
        storeIfChanged();
    QWidget::hideEvent(event);
}

} // namespace lumora
