#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QMenu;

namespace lumora {

// A most-recently-used list of ten entries shown as items of a menu. Position 0 is the most
// recent. The entries sit in ten slots; a small index maps each position to its slot, so that
// adding an entry only reorders positions and a new entry reuses the slot of the oldest one.
// Position p is shown by item Position() + p of the parent menu, captioned "&p entry"; blank
// entries are never shown.
class TMru : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSize = 10;

    explicit TMru(QObject *parent = nullptr);

    // The menu whose items show the entries. Items it lacks are added (hidden), so that item
    // Position() + 9 exists.
    QMenu *ParentMenu() const { return FParentMenu; }
    void setParentMenu(QMenu *menu);
    int Position() const { return FPosition; }
    void setPosition(int position);
    bool Visible() const { return FVisible; }
    void setVisible(bool visible);

    // Makes `entry` the most recent and refreshes the menu. Without a parent menu it reports
    // "Error in TMru.InsertToMenu" and returns false.
    bool Add(const QString &entry);

    // The entry at position 0 … 9; empty outside that range.
    QString entry(int position) const;
    void setEntry(int position, const QString &entry);

    // How an entry is shown in the menu (the entry itself when unset); refreshes the menu.
    void setCaptionOf(std::function<QString(const QString &)> captionOf);

    // The menu item that shows position p (nullptr when there is none).
    QAction *itemAt(int position) const;

Q_SIGNALS:
    // A shown item was chosen; `position` is its place in the list.
    void entryChosen(int position);

private:
    void ensureItems();
    void refreshMenu();

    std::array<QString, kSize> FFileList;
    std::array<int, kSize> FListIndex;
    QPointer<QMenu> FParentMenu;
    int FPosition = 0;
    bool FVisible = true;
    std::function<QString(const QString &)> mCaptionOf;
};

} // namespace lumora
