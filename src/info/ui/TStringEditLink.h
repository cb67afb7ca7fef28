#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <functional>

class QTreeWidgetItem;

namespace lumora {

// The in-place editor of one tree cell's text, one object per edit. Prepare makes a hidden
// one-line box on the tree holding the cell's text; begin shows and focuses it; bounds fit it to
// the column within the row; end writes the box's text back as the cell's text (when the
// `acceptor`, if any, agrees), hides the box and focuses the tree, and always succeeds; cancel
// hides the box. In the box Enter ends the edit and then moves the tree's focus one row down,
// Escape cancels; both keys are consumed. Leaving the box ends the edit too, so that nothing
// typed is lost. `finished` is emitted once, when the edit ended or was cancelled.
class TStringEditLink : public QObject
{
    Q_OBJECT

public:
    // Decides on a typed text; false refuses it (the cell keeps its text).
    using Acceptor = std::function<bool(QTreeWidgetItem *item, int column, const QString &text)>;

    explicit TStringEditLink(QTreeWidget *tree);
    ~TStringEditLink() override;

    bool PrepareEdit(QTreeWidgetItem *item, int column);
    bool BeginEdit();
    bool EndEdit();
    bool CancelEdit();
    // Fits the box to the column inside `rowRect` (viewport coordinates).
    void SetBounds(const QRect &rowRect);

    bool isEditing() const { return mEditing; }
    QLineEdit *editor() const { return mEdit; }
    QTreeWidgetItem *item() const { return mItem; }

    Acceptor acceptor;

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();

    QPointer<QTreeWidget> mTree;
    QPointer<QLineEdit> mEdit;
    QTreeWidgetItem *mItem = nullptr;
    int mColumn = 0;
    bool mEditing = false;
};

} // namespace lumora
