#pragma once

#include "media/ui/CadDrawCommands.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace lumora::media::cad {
class CadDrawing;
struct CadModifyResult;
}

namespace lumora::media::ui {

// The modify commands of the drawing view as steps, beside the drawing commands and fed the same
// way by `CadInteraction`: 311 erase, 312 copy, 313 move, 314 rotate (base point, angle), 315
// scale (base point, factor), 316 mirror (two points of the line, then whether to erase the
// source), 317 explode and 319 offset (distance, then entity and side point, repeated until
// Enter). A command works on the current selection; with none it first asks "选择对象:" and
// the view's clicks and windows select until Enter. The change itself is `cad::CadModify`'s,
// one undo step; entities on locked layers are left alone and the command line says how many.
// Points and values come from the mouse or the command line; an angle or a factor may also be
// given as a point (its direction or distance from the base point).
class CadModifyCommands
{
public:
    using Want = CadDrawCommands::Want;

    void setDrawing(cad::CadDrawing *drawing);

    static bool runs(int number);
    static QString caption(int number);

    bool start(int number);
    bool active() const { return mCommand != 0; }
    int command() const { return mCommand; }
    // Selecting objects: the view's clicks and windows go to the selection, Enter goes on.
    bool selecting() const { return mCommand != 0 && mStep == kSelect; }
    // Picking the one entity to offset: a click or a typed point names it.
    bool pickingEntity() const { return mCommand != 0 && mStep == kEntity; }
    // The kind of value the other steps take (Nothing while selecting or picking).
    Want want() const { return mWant; }
    QString prompt() const { return mPrompt; }
    bool hasBasePoint() const { return mHasBase; }
    QPointF basePoint() const { return mBase; }
    int pointCount() const { return mHasBase ? 1 : 0; }

    void point(const QPointF &p);
    void number(double value);
    void word(const QString &word);
    void entity(int index);
    void enter();
    void cancel();

    // The selection moved, turned, scaled or mirrored to the cursor, for the rubber band; at most
    // `kMaxPreview` entities.
    static constexpr int kMaxPreview = 2000;
    QVector<cad::CadEntity> preview(const QPointF &cursor) const;

    // Hooks: lines for the command line; the current selection; emptying it after a command.
    std::function<void(const QString &)> report;
    std::function<QList<int>()> selection;
    std::function<void()> clearSelection;

private:
    static constexpr int kSelect = 100, kEntity = 101;
    void ask(Want want, const QString &prompt, int step);
    void say(const QString &line) const;
    void finish();
    void selected();
    void done(const cad::CadModifyResult &result, const QString &skippedWhat);
    double angleTo(const QPointF &p) const;

    QPointer<cad::CadDrawing> mDrawing;
    int mCommand = 0;
    int mStep = 0;
    Want mWant = Want::Nothing;
    QString mPrompt;
    QList<int> mTargets;
    QPointF mBase, mSecond;
    bool mHasBase = false;
    double mOffsetDistance = 0;
    int mOffsetEntity = -1;
};

} // namespace lumora::media::ui
