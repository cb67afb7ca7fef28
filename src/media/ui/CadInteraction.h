#pragma once

#include "media/ui/CadDrawCommands.h"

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
class CadInteraction : public QObject
{
    Q_OBJECT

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

    // The number of the running drawing command, 0 when none runs; its prompt.
    int runningCommand() const { return mCommands.command(); }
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

signals:
    // A command started or ended, or a toggle changed: the window updates its buttons.
    void stateChanged();
    // A command name typed on the command line for a command the window runs (301 undo, 313
    // move ...).
    void commandRequested(int number);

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

    QPointer<CadView> mView;
    QWidget *mCommandLine = nullptr;
    QPlainTextEdit *mHistory = nullptr;
    QLabel *mPrompt = nullptr;
    QLineEdit *mInput = nullptr;
    CadDrawCommands mCommands;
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
