#pragma once

// Small builders shared by the table editor's toolbars and menus: a command with its caption
// (the toolbar may show a shorter text), and a drop-down button holding a menu of commands.
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace lumora::GridCommandParts {

// A command on a toolbar or in a menu. `shortText` (when given) is what a toolbar button shows;
// the caption stays the command's text and tooltip. A command without `run` is disabled.
inline QAction *addCommand(QWidget *bar, const QString &caption, const QString &name,
                           const std::function<void()> &run, const QString &shortText = QString(),
                           bool checkable = false)
{
    auto *a = new QAction(caption, bar);
    a->setObjectName(name);
    a->setCheckable(checkable);
    QString tip = caption;
    tip.remove(QLatin1Char('&'));
    a->setToolTip(tip);
    if (!shortText.isEmpty())
        a->setIconText(shortText);
    bar->addAction(a);
    if (run)
        QObject::connect(a, &QAction::triggered, bar, [run] { run(); });
    else
        a->setEnabled(false);
    return a;
}

// A drop-down button on a toolbar: a button that opens `menu` when pressed.
inline QMenu *addDropDown(QToolBar *bar, const QString &caption, const QString &name,
                          const QString &shortText = QString())
{
    auto *menu = new QMenu(caption, bar);
    menu->setObjectName(name);
    QAction *a = menu->menuAction();
    a->setObjectName(name + QStringLiteral("Button"));
    QString tip = caption;
    tip.remove(QLatin1Char('&'));
    a->setToolTip(tip);
    if (!shortText.isEmpty())
        a->setIconText(shortText);
    bar->addAction(a);
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
        button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

} // namespace lumora::GridCommandParts
