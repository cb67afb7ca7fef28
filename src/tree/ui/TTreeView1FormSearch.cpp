// Searching and filtering the trees, and the search boxes with their history.
#include "tree/ui/TTreeView1Form.h"

#include "platform/MessageService.h"
#include "base/TAppIni.h"
#include "store/TNodeServer.h"
#include "tree/ui/TreeWalk.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

namespace {

// Hint texts the template box can show; they are never added to its history.
const QString kTemplateBoxHint = QStringLiteral("输入关键词回车查找");
const QString kTemplateBoxOldHint = QStringLiteral("模板查找栏");

} // namespace

// Searches column 0 for a case-insensitive substring, in tree order forward or backward depending
// on Next. The search starts after the first selected item, or after the first root if nothing is
// selected.
bool TTreeView1Form::SelectTvNodeByName(QTreeWidget *tree, const QString &text, bool Next,
                                        QTreeWidgetItem **found)
{
    // found is cleared first, so it is null on every false return.
    if (found)
        *found = nullptr;
    if (!tree || text.isEmpty())
        return false;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    QTreeWidgetItem *node = selected.isEmpty() ? tree->topLevelItem(0) : selected.first();
    if (!node)
        return false;
    // The start node itself is not tested: the next Enter goes on from a match. The iterator
    // steps in constant time, however many siblings a node has.
    QTreeWidgetItemIterator it(node);
    const auto step = [&it, Next] {
        if (Next)
            ++it;
        else
            --it;
    };
    // The loop ends when the iterator yields null at either end of the tree; it does not wrap
    // around.
    for (step(); (node = *it); step()) {
        if (!node->text(0).contains(text, Qt::CaseInsensitive))
            continue;
        tree->clearSelection();
        tree->setCurrentItem(node);
        node->setSelected(true);
        tree->scrollToItem(node);
        if (found)
            *found = node;
        return true;
    }
    // A Yes answer only selects the first root and does not search again, so the next Enter goes
    // on from that root without testing it.
    if (Msg::question(kTitleHint,
                      QStringLiteral("从当前节点开始搜索到结尾节点,找不到\"%1\",是从头开始搜索").arg(text))
        == MsgButton::Yes) {
        tree->clearSelection();
        if (QTreeWidgetItem *first = tree->topLevelItem(0)) {
            tree->setCurrentItem(first);
            first->setSelected(true);
            tree->scrollToItem(first);
        }
    }
    return false;
}

void TTreeView1Form::searchBoxEntered(QComboBox *box, QTreeWidget *tree, bool templateBox)
{
    const QString text = box->currentText();
    // A word goes to the top of the history only if it is non-empty and not already listed
    // exactly. For the template box it must also not be one of the hint texts.
    if (!text.isEmpty() && box->findText(text, Qt::MatchExactly) < 0
        && (!templateBox || (text != kTemplateBoxHint && text != kTemplateBoxOldHint))) {
        box->insertItem(0, text);
        box->setEditText(text);
        // The template box's words are kept with the settings at once: this window goes after
        // the settings are written when the program closes.
        if (templateBox)
            saveSearchHistory();
    }
    // Searching from a box always steps forward.
    SelectTvNodeByName(tree, text, true);
    box->setFocus();
}

void TTreeView1Form::Tree_FindNode()
{
    TreeWalk::filter(TV1, CbBFindNode->currentText());
}

void TTreeView1Form::Tree_FindNode2()
{
    TreeWalk::filter(TV3, CbBFindCursTVNode->currentText());
}

void TTreeView1Form::Tree_OnlyShowUserNode()
{
    // Toggling needs an open project. The action's text then offers the opposite view.
    if (!NodeServer.isProjectOpen())
        return;
    mOnlyUserNodes = !mOnlyUserNodes;
    TreeWalk::showOnlyProjectNodes(TV1, mOnlyUserNodes);
    if (QAction *a = action(QStringLiteral("Tree_OnlyShowUserNode")))
        a->setText(mOnlyUserNodes ? QStringLiteral("显示全部资料(&O)")
                                  : QStringLiteral("只显示做过的资料(&O)"));
}

void TTreeView1Form::loadSearchHistory()
{
    const TAppIni *ini = TAppIni::instance();
    if (!ini)
        return;
    // The shown text is kept and put back, since adding the first item to an empty combo box makes
    // that item current and replaces the edit text.
    const QString shown = CbBFindNode->currentText();
    for (const QString &word : ini->TVsearchWord) {
        if (!word.isEmpty())
            CbBFindNode->addItem(word);
    }
    CbBFindNode->setEditText(shown);
}

void TTreeView1Form::saveSearchHistory()
{
    TAppIni *ini = TAppIni::instance();
    if (!ini)
        return;
    // The settings keep their fixed number of slots. The box's first items fill them, leftover
    // slots become empty strings, and box items beyond the slot count are dropped.
    for (int i = 0; i < int(ini->TVsearchWord.size()); ++i)
        ini->TVsearchWord[i] = i < CbBFindNode->count() ? CbBFindNode->itemText(i) : QString();
}

} // namespace lumora
