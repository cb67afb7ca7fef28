/*
 * Keeps a ten-entry recent list and shows it as actions of a parent menu, starting at FPosition.
 * FListIndex maps each position to a slot of FFileList, so Add reorders indices instead of moving
 * strings. setParentMenu and setPosition make sure the actions exist. Add, setCaptionOf and
 * setVisible relabel and show them. A triggered action reports its list position through
 * entryChosen.
 */
#include "base/ui/TMru.h"

#include "platform/MessageService.h"

#include <QAction>
#include <QMenu>

namespace lumora {

namespace {

// "&p entry"; an "&" inside the entry is doubled so that it shows as itself.
QString caption(int position, const QString &entry)
{
    QString shown = entry;
    // A lone "&" would mark a shortcut letter, so it is doubled. The leading "&" makes the
    // position digit the item's shortcut.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(position).arg(shown);
}

} // namespace

TMru::TMru(QObject *parent) : QObject(parent)
{
    for (int p = 0; p < kSize; ++p)
        FListIndex[p] = p;
}

void TMru::setParentMenu(QMenu *menu)
{
    FParentMenu = menu;
    ensureItems();
}

void TMru::setPosition(int position)
{
    FPosition = qMax(0, position);
    ensureItems();
}

void TMru::ensureItems()
{
    if (!FParentMenu)
        return;
    // Actions are only ever added. Items already in the menu before FPosition count toward the
    // size.
    while (FParentMenu->actions().size() < FPosition + kSize) {
        QAction *item = FParentMenu->addAction(QString());
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, item] {
            if (!FParentMenu)
                return;
            // The position is worked out when the item is triggered, from its current index in the
            // menu. An index outside the list emits nothing.
            const int position = int(FParentMenu->actions().indexOf(item)) - FPosition;
            if (position >= 0 && position < kSize)
                Q_EMIT entryChosen(position);
        });
    }
}

QAction *TMru::itemAt(int position) const
{
    if (!FParentMenu || position < 0 || position >= kSize)
        return nullptr;
    const QList<QAction *> items = FParentMenu->actions();
    const int index = FPosition + position;
    return index < items.size() ? items.at(index) : nullptr;
}

QString TMru::entry(int position) const
{
    if (position < 0 || position >= kSize)
        return {};
    return FFileList[FListIndex[position]];
}

void TMru::setEntry(int position, const QString &entry)
{
    if (position < 0 || position >= kSize)
        return;
    FFileList[FListIndex[position]] = entry;
}

bool TMru::Add(const QString &entry)
{
    if (!FParentMenu) {
        Msg::error(QStringLiteral("Error in TMru.InsertToMenu"));
        return false;
    }
    if (FFileList[FListIndex[0]] == entry)
        return true;

    // The highest position holding the entry counts; not found, the oldest slot is reused.
    int found = -1;
    // Starts at 1 because position 0 was checked above. The last match wins.
    for (int p = 1; p < kSize; ++p) {
        if (FFileList[FListIndex[p]] == entry)
            found = p;
    }
    const int from = found >= 0 ? found : kSize - 1;
    const int slot = FListIndex[from];
    // Shifts the positions before `from` down by one and puts its slot first. With FListIndex
    // {3,7,1,…} and the entry found at position 2, the result is {1,3,7,…}.
    for (int p = from; p > 0; --p)
        FListIndex[p] = FListIndex[p - 1];
    FListIndex[0] = slot;
    FFileList[slot] = entry;

    if (FVisible)
        refreshMenu();
    return true;
}

void TMru::refreshMenu()
{
    if (!FParentMenu)
        return;
    // Every action of the parent menu is hidden first. Only positions with a non-blank entry are
    // shown again.
    for (QAction *item : FParentMenu->actions())
        item->setVisible(false);
    for (int p = 0; p < kSize; ++p) {
        const QString e = entry(p);
        if (e.trimmed().isEmpty())
            continue;
        if (QAction *item = itemAt(p)) {
            item->setText(caption(p, mCaptionOf ? mCaptionOf(e) : e));
            item->setData(p);
            item->setVisible(true);
        }
    }
}

void TMru::setCaptionOf(std::function<QString(const QString &)> captionOf)
{
    mCaptionOf = std::move(captionOf);
    refreshMenu();
}

void TMru::setVisible(bool visible)
{
    FVisible = visible;
    for (int p = 0; p < kSize; ++p) {
        QAction *item = itemAt(p);
        if (!item)
            continue;
        const QString e = entry(p);
        // Add skips refreshing while the list is hidden, so items are relabelled here when they
        // become visible.
        if (visible && !e.isEmpty())
            item->setText(caption(p, mCaptionOf ? mCaptionOf(e) : e));
        item->setVisible(visible && !e.isEmpty());
    }
}

} // namespace lumora
