/*
 * Shows the drawing's layers in a table and turns every edit made there (rename, on/off, lock,
 * colour, linetype, lineweight, new, delete, make current) into a command pushed on the drawing's
 * undo stack instead of changing a layer directly. The rows are rebuilt by `reload`, which runs
 * queued after each `changed` signal of the drawing, so they follow undo and redo too. `mLoading`
 * is set while `reload` fills the items, so that setting check states and texts is not taken for
 * user edits. Each row's name item keeps the layer's stored name under `Qt::UserRole`, and
 * `layerAt` reads that rather than the edited text. Refusals are shown through `Msg::error`.
 */
#include "media/ui/CadLayerDialog.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadLayerCommand.h"
#include "media/ui/CadPropertyCombos.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora::media::ui {

namespace {

// Layer names are matched ignoring case everywhere in this file, so "Wall" and "WALL" count as one
// layer for lookups, the current mark, the use check and the duplicate check.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether any entity of model space or of a block is on the layer.
bool layerUsed(const cad::CadDrawing &d, const QString &name)
{
    // Model space is searched first, then every block's entities; the first entity on the layer
    // ends the search.
    for (const cad::CadEntity &e : d.entities())
        if (sameName(e.layer, name))
            return true;
    for (const cad::CadBlock &b : d.blocks())
        for (const cad::CadEntity &e : b.entities)
            if (sameName(e.layer, name))
                return true;
    return false;
}

// Characters a layer name may not hold, as in DXF symbol tables.
const QString kBadCharacters = QStringLiteral("<>/\\\":;?*|,=`");

} // namespace

CadLayerDialog::CadLayerDialog(cad::CadDrawing &drawing, QWidget *parent)
    : QDialog(parent), mDrawing(&drawing)
{
    setWindowTitle(QStringLiteral("图层管理"));
    mTable = new QTableWidget(0, ColumnCount, this);
    mTable->setHorizontalHeaderLabels({QStringLiteral("当前"), QStringLiteral("名称"), QStringLiteral("开"),
                                       QStringLiteral("锁定"), QStringLiteral("颜色"), QStringLiteral("线型"),
                                       QStringLiteral("线宽")});
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTable->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    mTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    auto *buttons = new QHBoxLayout;
    // Each button is owned by the dialog and given an object name, so it can be found by that
    // name; its click calls the given slot.
    auto button = [&](const QString &caption, const char *name, void (CadLayerDialog::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("新建"), "newLayer", &CadLayerDialog::addLayer);
    button(QStringLiteral("删除"), "deleteLayer", &CadLayerDialog::removeSelected);
    button(QStringLiteral("置为当前"), "currentLayer", &CadLayerDialog::makeSelectedCurrent);
    buttons->addStretch();
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button's `rejected` ends the dialog with `accept`; `run` does not look at the
    // result.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mTable);
    layout->addLayout(buttons);
    resize(720, 360);

    // Fires for a typed name and for a toggled check box; the combo columns report through their
    // own widgets instead.
    connect(mTable, &QTableWidget::itemChanged, this, &CadLayerDialog::itemChanged);
    // A double click on the Current column makes that row's layer current, while a double click on
    // the Name column starts editing through the edit triggers.
    connect(mTable, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == Current)
            makeSelectedCurrent();
    });
    // Rows are rebuilt after the change is done, never inside the handler of one of their widgets.
    connect(&drawing, &cad::CadDrawing::changed, this, &CadLayerDialog::reload, Qt::QueuedConnection);
    reload();
}

void CadLayerDialog::run(cad::CadDrawing &drawing, QWidget *parent)
{
    // The dialog lives on the stack, and `exec` blocks until it is closed.
    CadLayerDialog dialog(drawing, parent);
    dialog.exec();
}

QString CadLayerDialog::layerAt(int row) const
{
    // For a row with no item, such as -1 when no row is current, this gives an empty name.
    const QTableWidgetItem *item = mTable->item(row, Name);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

int CadLayerDialog::rowOf(const QString &name) const
{
    for (int row = 0; row < mTable->rowCount(); ++row)
        if (sameName(layerAt(row), name))
            return row;
    return -1;
}

void CadLayerDialog::reload()
{
    if (!mDrawing)
        return;
    // The selected layer is remembered by name before the rows are replaced, so the selection
    // follows the layer even when its row changes; it is restored below.
    const QString selected = layerAt(mTable->currentRow());
    mLoading = true;
    const QVector<cad::CadLayer> &layers = mDrawing->layers();
    // Shrinks or grows the table to the layer count; every cell of every row is then set anew.
    mTable->setRowCount(int(layers.size()));
    for (int row = 0; row < layers.size(); ++row) {
        const cad::CadLayer &l = layers[row];
        auto *current = new QTableWidgetItem(sameName(l.name, mDrawing->current().layer) ? QStringLiteral("✔") : QString());
        current->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mTable->setItem(row, Current, current);
        auto *name = new QTableWidgetItem(l.name);
        name->setData(Qt::UserRole, l.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        mTable->setItem(row, Name, name);
        auto *on = new QTableWidgetItem(l.frozen ? QStringLiteral("冻结") : QString());
        on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A layer that is off or frozen shows unchecked, and a frozen one is also labelled in the
        // cell.
        on->setCheckState(l.off || l.frozen ? Qt::Unchecked : Qt::Checked);
        mTable->setItem(row, On, on);
        auto *locked = new QTableWidgetItem;
        locked->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        locked->setCheckState(l.locked ? Qt::Checked : Qt::Unchecked);
        mTable->setItem(row, Locked, locked);

        // The combo is filled, set to the layer's value, and applies a choice through
        // `changeLayer`. `activated` fires only on a user's choice, not on the programmatic
        // `select`, so filling does not push commands. The row is captured by value and turned
        // into a layer name only when the choice is made.
        auto combo = [&](int column, const QVariant &value, auto fill, auto store) {
            auto *box = new QComboBox;
            fill(box);
            CadPropertyCombos::select(box, value);
            connect(box, &QComboBox::activated, this, [this, row, box, store](int) {
                const QVariant chosen = box->currentData();
                changeLayer(row, [&](cad::CadLayer &l) { store(l, chosen); });
            });
            mTable->setCellWidget(row, column, box);
        };
        const cad::CadDrawing &drawing = *mDrawing;
        combo(Color, l.color, [](QComboBox *b) { CadPropertyCombos::fillColors(b, false); },
              [](cad::CadLayer &l, const QVariant &v) { l.color = v.toInt(); });
        combo(Linetype, l.linetype, [&drawing](QComboBox *b) { CadPropertyCombos::fillLinetypes(b, drawing, false); },
              [](cad::CadLayer &l, const QVariant &v) { l.linetype = v.toString(); });
        combo(Lineweight, l.lineweight, [](QComboBox *b) { CadPropertyCombos::fillLineweights(b, false); },
              [](cad::CadLayer &l, const QVariant &v) { l.lineweight = v.toInt(); });
    }
    const int keep = rowOf(selected);
    // A layer that no longer exists (deleted, or renamed by undo) leaves the first row current.
    mTable->setCurrentCell(keep >= 0 ? keep : 0, Name);
    mLoading = false;
}

void CadLayerDialog::changeLayer(int row, const std::function<void(cad::CadLayer &)> &edit)
{
    if (!mDrawing)
        return;
    // The stored name of the row finds the layer; a row whose layer is gone does nothing.
    const cad::CadLayer *old = mDrawing->layer(layerAt(row));
    if (!old)
        return;
    cad::CadLayer changed = *old;
    edit(changed);
    // An edit that changes nothing, such as choosing the colour the layer already has, pushes no
    // undo step.
    if (changed == *old)
        return;
    mDrawing->undoStack().push(new cad::CadLayerCommand(*mDrawing, changed, QStringLiteral("图层")));
}

void CadLayerDialog::itemChanged(QTableWidgetItem *item)
{
    // Edits made by `reload` itself and edits after the drawing is gone are ignored.
    if (mLoading || !mDrawing)
        return;
    const int row = item->row();
    switch (item->column()) {
    case Name:
        rename(row, item->text());
        break;
    case On: {
        const bool on = item->checkState() == Qt::Checked;
        // Turning a layer on clears both off and frozen; turning it off sets off only and leaves
        // frozen as it was. For example, checking a frozen layer sets off = false and frozen =
        // false in one step.
        changeLayer(row, [on](cad::CadLayer &l) {
            l.off = !on;
            if (on)
                l.frozen = false;
        });
        break;
    }
    case Locked: {
        const bool locked = item->checkState() == Qt::Checked;
        changeLayer(row, [locked](cad::CadLayer &l) { l.locked = locked; });
        break;
    }
    default:
        break;
    }
}

void CadLayerDialog::rename(int row, const QString &typed)
{
    const QString from = layerAt(row);
    const QString to = typed.trimmed();
    QString refusal;
    // Ending an edit without changing the text, or changing only surrounding spaces, does nothing.
    if (to == from)
        return;
    // The checks are tried in order and the first that fails gives the message. The duplicate
    // check lets a layer be renamed to its own name in another case, such as "wall" to "Wall",
    // because `sameName` matches it.
    if (from == QLatin1String("0"))
        refusal = QStringLiteral("图层0不能改名!");
    else if (to.isEmpty())
        refusal = QStringLiteral("图层名不能为空!");
    else if (std::any_of(to.begin(), to.end(), [](QChar c) { return kBadCharacters.contains(c); }))
        refusal = QStringLiteral("图层名不能含有下列字符: %1").arg(kBadCharacters);
    else if (mDrawing->layer(to) && !sameName(to, from))
        refusal = QStringLiteral("图层\"%1\"已经存在!").arg(to);
    if (!refusal.isEmpty()) {
        Msg::error(refusal);
        // The reload is queued because this runs inside the `itemChanged` handler of the edited
        // item, which rebuilding the rows now would delete.
        QMetaObject::invokeMethod(this, &CadLayerDialog::reload, Qt::QueuedConnection);  // shows the old name
        return;
    }
    mDrawing->undoStack().push(cad::CadLayerCommand::rename(*mDrawing, from, to, QStringLiteral("图层改名")));
}

void CadLayerDialog::addLayer()
{
    if (!mDrawing)
        return;
    QString name;
    // `name` starts empty so the loop runs at least once. With 图层1 and 图层2 already in the drawing,
    // it tries 图层1, then 图层2, and stops at 图层3.
    for (int n = 1; name.isEmpty() || mDrawing->layer(name); ++n)
        name = QStringLiteral("图层%1").arg(n);
    cad::CadLayer layer;
    layer.name = name;
    mDrawing->undoStack().push(new cad::CadLayerCommand(*mDrawing, layer, QStringLiteral("新建图层")));
    // Reloads at once, not waiting for the queued reload, so the new layer's row exists and can be
    // selected; the queued reload keeps it selected by name.
    reload();
    mTable->setCurrentCell(rowOf(name), Name);
}

void CadLayerDialog::removeSelected()
{
    if (!mDrawing)
        return;
    const QString name = layerAt(mTable->currentRow());
    // With no current row there is no layer to delete.
    if (name.isEmpty())
        return;
    QString refusal;
    // Layer "0", the current layer and a layer any entity is on are refused, checked in that
    // order.
    if (name == QLatin1String("0"))
        refusal = QStringLiteral("图层0不能删除!");
    else if (sameName(name, mDrawing->current().layer))
        refusal = QStringLiteral("不能删除当前图层!");
    else if (layerUsed(*mDrawing, name))
        refusal = QStringLiteral("图层\"%1\"上有图形，不能删除!").arg(name);
    if (!refusal.isEmpty()) {
        Msg::error(refusal);
        return;
    }
    mDrawing->undoStack().push(cad::CadLayerCommand::remove(*mDrawing, name, QStringLiteral("删除图层")));
}

void CadLayerDialog::makeSelectedCurrent()
{
    if (mDrawing)
        mDrawing->setCurrentLayer(layerAt(mTable->currentRow()), QStringLiteral("置为当前图层"));
}

} // namespace lumora::media::ui
