#pragma once

#include <QObject>
#include <QPointer>

namespace lumora::media::ui {

class CadView;

// Drawing by command in the drawing view: runs the drawing commands by their numbers and takes
// their points from the mouse (with object snaps, ortho and grid snap) or typed on the command
// line (x,y  @dx,dy  @d<a, distances, short command names). The window owns one, places its
// command line in its command-line area and hands it every command number it does not run
// itself.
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

signals:
    // A command started or ended, or a toggle changed: the window updates its buttons.
    void stateChanged();

private:
    QPointer<CadView> mView;
    QWidget *mCommandLine = nullptr;
};

} // namespace lumora::media::ui
