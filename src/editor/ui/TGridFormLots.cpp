/*
 * Runs the lot commands on the cell page. Each of the four commands returns at once unless the
 * page shown is the cell page and refuseChange() lets the table change. It then passes the current
 * table and this form to one LotEditorCommands routine. installLotShortcuts binds two of these
 * commands to keys that work only inside the page.
 */
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "lots/ui/LotEditorCommands.h"

#include <QAction>
#include <QKeySequence>

namespace lumora {

// The lot commands act on the table the page shows; each first applies the window's one check
// for read-only tables and protected sheets.

void TGridForm::lotRandomData()
{
    // The `||` short-circuits, so refuseChange() is called only while the cell page is shown; on
    // any other page nothing happens.
    if (activePageIndex() != Cell_TabSheet || refuseChange())
        return;
    lots::LotEditorCommands::RandomData(*cell(), this);
}

void TGridForm::lotEvaluatePage()
{
    if (activePageIndex() != Cell_TabSheet || refuseChange())
        return;
    lots::LotEditorCommands::PianchaPingDingExecute(*cell(), this);
}

void TGridForm::lotDeviationSetting()
{
    if (activePageIndex() != Cell_TabSheet || refuseChange())
        return;
    lots::LotEditorCommands::PianChaSetting(*cell(), this);
}

void TGridForm::lotVariables()
{
    if (activePageIndex() != Cell_TabSheet || refuseChange())
        return;
    lots::LotEditorCommands::SetVariables(*cell(), this);
}

void TGridForm::installLotShortcuts(QWidget *page)
{
    // The object names "PianchaPingDing" and "RandomData" are what MainMenuCell looks up with
    // findChild. When found, the menu holds these same actions, so each key is bound once.
    auto *evaluate = new QAction(QStringLiteral("分项工程允许偏差评定"), page);
    evaluate->setObjectName(QStringLiteral("PianchaPingDing"));
    evaluate->setShortcut(QKeySequence(Qt::Key_F12));
    // With WidgetWithChildrenShortcut, F12 (and Ctrl+K below) fires only while the page or a
    // widget inside it has focus.
    evaluate->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(evaluate, &QAction::triggered, this, [this] { lotEvaluatePage(); });
    page->addAction(evaluate);
    auto *fill = new QAction(QStringLiteral("随机数据"), page);
    fill->setObjectName(QStringLiteral("RandomData"));
    fill->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    fill->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(fill, &QAction::triggered, this, [this] { lotRandomData(); });
    page->addAction(fill);
}

} // namespace lumora
