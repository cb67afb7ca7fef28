#pragma once

#include <QIcon>
#include <QString>
#include <QVector>

namespace lumora::media::ui {

// The drawing editor's commands in one table keyed by command number: caption, shortcut and
// icon of each, and the order of the menus and toolbars they build. The window's own commands
// without an engine number (file, export, exit) get numbers from 1001 on. Captions can be
// replaced by number through the strings file (VecadStrings).
class VecadCommandTable
{
public:
    // The window's own commands.
    enum : int {
        New = 1001,
        Open = 1002,
        History = 1003,
        Save = 1004,
        SaveAs = 1005,
        PrintSetup = 1006,
        Export = 1007,
        ExportFloating = 1008,
        Exit = 1009,
    };
    // Engine numbers the window runs itself.
    enum : int {
        PrintCmd = 901,
        PrintPreview = 903,
        ZoomExtents = 102,
        ZoomOut = 103,
        ZoomIn = 104,
        ZoomPrevious = 105,
        ZoomWindow = 106,
        ZoomRealtime = 107,
        ZoomSelection = 108,
        PanRealtime = 111,
        PanPoint = 112,
        PageSetup = 125,
        PageSetup2 = 810,
        Undo = 301,
        Redo = 302,
        AlignedDimension = 321,
    };
    // Place holders in a toolbar's list.
    static constexpr int kSeparator = 0;
    // A combo box of type 101..105 stands as its negative number.

    struct Command
    {
        int number = 0;
        QString caption;
        QString shortcut;  // portable text ("Ctrl+Z"), empty for none
        bool disabled = false; // left out of this editor: shown, never enabled
    };

    struct MenuItem
    {
        int number = kSeparator;     // kSeparator: a separator, unless `submenu` is set
        QString submenu;             // a submenu's caption
        QVector<int> children;       // the submenu's commands
    };

    struct Menu
    {
        QString title;
        QVector<MenuItem> items;
    };

    struct ToolBar
    {
        QString name;        // "ToolBar1" ...
        bool vertical = false;
        QVector<int> items;  // numbers, kSeparator, negative combo types
    };

    static const QVector<Command> &commands();
    // The command of that number; null when there is none.
    static const Command *find(int number);
    // Menus in their order, toolbars in the order they are placed (the three across the top
    // from top to bottom, then the two down the left side).
    static const QVector<Menu> &menus();
    static const QVector<ToolBar> &toolBars();

    // The command's icon, drawn here (no picture files).
    static QIcon icon(int number);
};

} // namespace lumora::media::ui
