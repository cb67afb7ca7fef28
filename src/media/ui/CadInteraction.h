#pragma once

#include "media/ui/CadDrawCommands.h"
#include "media/ui/CadModifyCommands.h"
#include "media/ui/CadSelectionSet.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;

namespace lumora::media::cad {
class CadDrawing;
class CadObjectSnap;
}

namespace lumora::media::ui {

class CadView;

// Drawing by command in the drawing view: runs the drawing commands by their numbers and takes
// their points from the mouse (with object snaps, ortho and grid snap) or typed on the command
// line (x,y  @dx,dy  @d<a, distances, short command names). The window owns one, places its
// command line in its command-line area and hands it every command number it does not run
// itself.
//
// Toggles: 290 end, 291 middle, 292 centre, 293 intersection, 294 perpendicular snap; 295 ortho;
// 952 grid; 953 grid snap; 963 object snaps on/off (also F8 ortho, F7 grid, F9 grid snap, F3
// snaps in the view). While a command runs, the left button gives
// a point, the right button or Enter ends (or takes the default), Escape cancels, and typing in
// the view goes to the command line (a text step takes the focus there, for the input method).
// The rubber band, the snap marker and the grid are painted
// over the view's kept picture, so a mouse move never redraws the drawing.
//
// Selection: with no command running (or while a modify command asks "选择对象:") a click
// picks the entity under the cursor (within `kPickPixels`), a drag to the right selects what
// lies entirely inside its window, a drag to the left (drawn dashed) what it crosses; with Shift
// they take entities out of the selection; Escape empties it. The selection is highlighted
// dashed in blue and announced by `selectionChanged`. The modify commands 311 to 317 and 319
// (see `CadModifyCommands`) run here on it.
class CadInteraction : public QObject
{
    Q_OBJECT
    using Want = CadDrawCommands::Want;

public:
    explicit CadInteraction(CadView *view, QObject *parent = nullptr);
    ~CadInteraction() override;

    // The command line (prompts, the open report, typed input), for the window's 35-pixel area.
    QWidget *commandLine() const;

    // Starts the command with this number; false when it is not one this class runs.
    bool startCommand(int number);
    // Toggles (snaps, ortho, grid, grid snap, snaps on/off): whether the number is one, and its
    // state.
    bool isToggle(int number) const;
    bool isChecked(int number) const;
    // Ends the running command (Escape).
    void cancel();

    // A line for the command line's history (the window reports an open through it).
    void report(const QString &line);

    // The number of the running drawing or modify command, 0 when none runs; its prompt.
    int runningCommand() const { return mCommands.active() ? mCommands.command() : mModify.command(); }
    QString prompt() const;

    // What the command line does with a line typed and ended with Enter: a point, a distance, an
    // option, a text, or when no command runs a command name; an empty line ends the step with
    // its default (or repeats the last command when none runs).
    void submit(const QString &text);

    // The point a mouse position in world coordinates gives after object snap, grid snap and
    // ortho (object snaps win over the grid; ortho applies when no object snap was found).
    QPointF effectivePoint(const QPointF &world);

    // The layer and text style new entities get; the grid spacing in drawing units (10).
    void setCurrentLayer(const QString &name) { mCommands.layer = name; }
    void setTextStyle(const QString &name) { mCommands.textStyle = name; }
    void setGridSpacing(double spacing);
    double gridSpacing() const { return mGridSpacing; }
    // The snap aperture, in pixels either side of the cursor (10).
    static constexpr double kAperturePixels = 10;
    // How far from an entity's outline a click still picks it, in pixels.
    static constexpr double kPickPixels = 5;

    // The selected entities (indices into the drawing's entities, in the order chosen). The
    // window hands them to the properties panel; after the layer dialog or the panel changed
    // entities in place the selection stays, after entities were added or removed it empties.
    const QList<int> &selection() const { return mSelection.indices(); }
    void setSelection(const QList<int> &indices);
    void clearSelection();

signals:
    // A command started or ended, or a toggle changed: the window updates its buttons.
    void stateChanged();
    // A command name typed on the command line for a command the window runs (301 undo, 801
    // layers ...).
    void commandRequested(int number);
    // The selection changed (a click, a window, Shift, Escape, a modify command, or entities
    // added or removed): the indices now selected.
    void selectionChanged(const QList<int> &indices);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePrompt();
    void appendHistory(const QString &line);
    void paintOverlay(QPainter &painter);
    void syncDrawing();
    double aperture() const;
    int pickBoundary(const QPointF &world);
    bool typeIntoCommandLine(const QString &text, int key);
    // The running command's state, whichever of the drawing and the modify commands runs.
    bool busy() const { return mCommands.active() || mModify.active(); }
    Want want() const { return mCommands.active() ? mCommands.want() : mModify.want(); }
    bool hasBasePoint() const { return mModify.active() ? mModify.hasBasePoint() : mCommands.hasBasePoint(); }
    QPointF basePoint() const { return mModify.active() ? mModify.basePoint() : mCommands.basePoint(); }
    int pointCount() const { return mCommands.active() ? mCommands.pointCount() : mModify.pointCount(); }
    int command() const { return runningCommand(); }
    void givePoint(const QPointF &p);
    void giveEnter();
    void afterStep();
    // A click at a pixel of the view while selecting: picks, or with a drag a window or crossing.
    void selectAt(const QPointF &pressPixel, const QPointF &releasePixel, bool remove);
    double pickTolerance() const;
    bool selectionClicks() const { return !mCommands.active() && (!mModify.active() || mModify.selecting()); }

    QPointer<CadView> mView;
    QWidget *mCommandLine = nullptr;
    QPlainTextEdit *mHistory = nullptr;
    QLabel *mPrompt = nullptr;
    QLineEdit *mInput = nullptr;
    CadDrawCommands mCommands;
    CadModifyCommands mModify;
    CadSelectionSet mSelection;
    bool mPressed = false, mDragging = false;
    QPointF mPressPixel, mDragPixel;
    std::unique_ptr<cad::CadObjectSnap> mSnap;
    QPointer<cad::CadDrawing> mSnapDrawing;
    bool mSnapDirty = true;
    int mSnapModes;
    bool mSnapsOn = true, mOrtho = false, mGrid = false, mGridSnap = false;
    double mGridSpacing = 10;
    QPointF mCursor;
    bool mHasCursor = false;
    bool mSnapShown = false;
    int mSnapShownMode = 0;
    QPointF mSnapShownPoint;
    int mLastCommand = 0;
    QString mLastNote;  // the last message, shown before the prompt when the history is hidden
};

} // namespace lumora::media::ui
