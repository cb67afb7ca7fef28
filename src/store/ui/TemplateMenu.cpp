/*
 * Rebuilds a menu in place from the installed template libraries: the first action is kept and
 * reused, all others are deleted, and one checkable action per library is put in an exclusive
 * group, with the library's index as its data.
 */
#include "store/ui/TemplateMenu.h"

#include "store/TTemplateFileInfo.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace lumora {

void fillTemplateMenu(QMenu *menu, const TTemplateFileInfo &libraries, int working)
{
    if (!menu)
        return;
    QList<QAction *> items = menu->actions();
    // An empty menu gets a placeholder first, so there is always a first action to reuse.
    if (items.isEmpty())
        items << menu->addAction(QStringLiteral("(没有安装模板库)"));
    for (qsizetype i = 1; i < items.size(); ++i)
        delete items.at(i);
    QAction *first = items.first();
    if (libraries.TemplateCount() == 0) {
        first->setText(QStringLiteral("(没有安装模板库)"));
        first->setEnabled(false);
        return;
    }
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < libraries.TemplateCount(); ++i) {
        QAction *item = i == 0 ? first : menu->addAction(QString());
        item->setEnabled(true);
        item->setCheckable(true);
        QString caption = libraries.CaptionS.at(i);
        // A library without a caption is listed by its file name.
        if (caption.isEmpty())
            caption = libraries.FileNameS.at(i);
        item->setText(caption + QStringLiteral("      "));
        item->setStatusTip(libraries.FileNameS.at(i));
        item->setToolTip(libraries.FileNameS.at(i));
        item->setData(i);
        item->setChecked(i == working);
        group->addAction(item);
    }
}

} // namespace lumora
