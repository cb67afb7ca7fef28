#include "editor/TGrid.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/TGridForm.h"
#include "store/TStreamZip.h"

#include <QLayout>
#include <QVBoxLayout>

namespace lumora {

TGrid::TGrid(QWidget *host) : FOwner(host) {}

TGrid::~TGrid()
{
    delete FGridForm.data();
}

void TGrid::setHost(QWidget *host)
{
    FOwner = host;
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
    FGridForm = new TGridForm(FOwner);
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

bool TGrid::Modified() const
{
    const cell::TCell *c = GetCell();
    return c && c->IsModified();
}

void TGrid::setModified(bool value)
{
    if (cell::TCell *c = GetCell())
        c->SetModified(value);
}

bool TGrid::SheetReadOnly() const
{
    const cell::TCell *c = GetCell();
    return c && c->WorkbookReadonly;
}

void TGrid::setReadOnly(bool value)
{
    if (cell::TCell *c = GetCell()) {
        c->WorkbookReadonly = value;
        if (cell::CellView *view = GetCellView())
            view->viewport()->update();
    }
}

bool TGrid::LoadCLLFromCompressStream(const QByteArray &stream, QString *error)
{
    cell::TCell *c = GetCell();
    if (!c) {
        if (error)
            *error = QStringLiteral("表格窗口不存在");
        return false;
    }
    QByteArray UNbuf;
    QString reason;
    switch (TStreamZip::UnCompressStream(stream, &UNbuf, &reason)) {
    case TStreamZip::Result::Ok:
        break;
    case TStreamZip::Result::NotCompressed:
        // Documents stored without compression load as they are.
        UNbuf = stream;
        break;
    case TStreamZip::Result::Damaged:
        if (error)
            *error = reason;
        return false;
    }
    if (c->ReadFromBuffer(UNbuf) > 0)
        return true;
    if (error)
        *error = c->LastError();
    return false;
}

QByteArray TGrid::compressedDocument() const
{
    const cell::TCell *c = GetCell();
    if (!c)
        return QByteArray();
    return TStreamZip::CompressStream(c->SaveToBuffer(), TStreamZip::Level::Default);
}

void TGrid::ActivePage(int index)
{
    GetGridForm()->ActivePage(index);
}

int TGrid::ID() const
{
    return FGridForm ? FGridForm->FID : -1;
}

void TGrid::setID(int id)
{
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

} // namespace lumora
