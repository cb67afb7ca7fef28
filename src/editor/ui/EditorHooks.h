#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace lumora {

class TGridForm;

// The windows of the project information that the table editor opens but does not own: the
// participant choosers, the clause viewer and the project information dialog. The program
// assembly fills these with the information windows' entry points; until then a double click
// on such a cell opens nothing and the commands that need them are disabled.
struct EditorHooks {
    // The subcontractor chooser for a key with "分包" after its first character; true when it
    // applied (it opened, bound to the form's table).
    std::function<bool(const QString &key, TGridForm *form)> openSubcontractorChooser;
    // The crew chooser for a key naming 施工班组长 or 专业工长; true when it applied.
    std::function<bool(const QString &key, TGridForm *form)> openCrewChooser;
    // Hides the participant chooser (selection change, date dialog).
    std::function<void()> hideParticipantChooser;
    // Told of the editor's term chooser and date dialog when they are made, so that the
    // participant chooser hides them when it opens.
    std::function<void(QWidget *window)> registerChooserWindow;
    // The clause viewer "条文库" for a clause key.
    std::function<void(const QString &key, QWidget *parent)> showClause;
    // The project information dialog in its choosing mode: the chosen value text (empty when
    // cancelled); `itemName` gets the name of the selected item.
    std::function<QString(QWidget *parent, QString *itemName)> pickProjectInformation;
    // The term chooser's "编辑": the project information dialog on `key`; the key's value
    // lines afterwards (empty when it is gone), nothing when the key was not found.
    std::function<bool(QWidget *parent, const QString &key, QStringList *lines)> editTerm;
};

// The program's one set, empty until the program assembly fills it.
EditorHooks &editorHooks();

} // namespace lumora
