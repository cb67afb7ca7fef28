#pragma once

#include "media/cad/CadEntity.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFormLayout;
class QLabel;

namespace lumora::media::cad {
class CadDrawing;
}

namespace lumora::media::ui {

// The properties panel of the drawing editor: for the selected entities their common layer,
// colour, linetype and lineweight ("*多种*" where they differ) and, when all are of one kind,
// that kind's fields (points, radius, angles, text, height, rotation, width factor, scales,
// hatch pattern, picture file ...). Editing a field changes every selected entity that is not on
// a locked layer, as one undo step; a value that is not a number, or a size that is not
// positive, changes nothing. A picture can be pointed at another file, typed or chosen through
// the message service's file dialog; its frame keeps its width and takes the new picture's
// proportions. The panel follows the drawing (undo included); indices that no longer exist
// drop out of the selection.
class CadPropertiesPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CadPropertiesPanel(cad::CadDrawing &drawing, QWidget *parent = nullptr);

    // The entities shown (indices into the drawing's entities).
    void setSelection(const QList<int> &indices);
    const QList<int> &selection() const { return mSelection; }

    // The editor of the field with this caption ("图层", "半径", "文件" ...); null when none.
    QWidget *field(const QString &caption) const;
    // The heading: "无选择", the kind's name, or "多种 (n)".
    QString heading() const;

public slots:
    // Rebuilds the fields from the drawing (queued after every change of the drawing).
    void refresh();

public:
    // One field of a kind: its caption, how it is edited, how it reads and sets an entity.
    struct Field;

private:
    void rebuild();
    void addField(const Field &f, const QList<const cad::CadEntity *> &entities, bool editable);
    void addCommon(const QList<const cad::CadEntity *> &entities, bool editable);
    // Edits every modifiable selected entity; false when an edit refuses (nothing changes).
    bool apply(const std::function<bool(cad::CadEntity &)> &edit);
    void choosePicture();

    QPointer<cad::CadDrawing> mDrawing;
    QList<int> mSelection;
    QLabel *mHeading = nullptr;
    QWidget *mForm = nullptr;
    QFormLayout *mLayout = nullptr;
    QList<QPair<QString, QWidget *>> mFields;
};

} // namespace lumora::media::ui
