#pragma once

#include "media/cad/CadLayer.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QTableWidget;
class QTableWidgetItem;

namespace lumora::media::cad {
class CadDrawing;
}

namespace lumora::media::ui {

// The layer dialog of the drawing editor ("图层..." and "图层管理..." both open it). One row a
// layer: current mark, name (edited in place to rename), on (a frozen layer shows as off and is
// thawed by turning it on), lock, colour, linetype, lineweight. Buttons make a new layer, delete
// the selected one when nothing uses it (never "0" nor the current layer), and make the
// selected layer current (a double click does too). Every change is one undo step of the
// drawing's stack; the rows follow the drawing, undo included. Refusals go through the message
// service.
class CadLayerDialog : public QDialog
{
    Q_OBJECT

public:
    enum Column { Current, Name, On, Locked, Color, Linetype, Lineweight, ColumnCount };

    explicit CadLayerDialog(cad::CadDrawing &drawing, QWidget *parent = nullptr);

    // Shows the dialog modally over `parent` for this drawing; returns when it is closed.
    static void run(cad::CadDrawing &drawing, QWidget *parent);

    QTableWidget *table() const { return mTable; }
    // The row of the layer of that name; -1 when none.
    int rowOf(const QString &name) const;

public slots:
    void addLayer();
    void removeSelected();
    void makeSelectedCurrent();
    // Fills the rows from the drawing (done after every change of the drawing).
    void reload();

private:
    void itemChanged(QTableWidgetItem *item);
    void rename(int row, const QString &to);
    void changeLayer(int row, const std::function<void(cad::CadLayer &)> &edit);
    QString layerAt(int row) const;

    QPointer<cad::CadDrawing> mDrawing;
    QTableWidget *mTable = nullptr;
    bool mLoading = false;
};

} // namespace lumora::media::ui
