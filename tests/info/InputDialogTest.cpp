// The multi-line input dialog.
#include "info/ui/TFRInput.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lumora::test {
namespace {

TEST(InputDialogTest, OkGivesTheMemoCancelTheInitialText)
{
    // The newline, quote and percent sign check that the text reaches the memo and comes back
    // unchanged.
    const QString note = QStringLiteral("工程信息工程名称\n第二行\"%");
    {
        // The arguments are the window title, the label text and the memo's initial text.
        TFRInput dialog(QStringLiteral("插入标柱"), QStringLiteral("请输入单元格属性"), note);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("插入标柱"));
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("请输入单元格属性"));
        EXPECT_EQ(dialog.Memo1->toPlainText(), note);
        dialog.Memo1->setPlainText(QStringLiteral("新的\n两行"));
        dialog.okButton->click();
        // OK makes answer() the memo as edited.
        EXPECT_EQ(dialog.answer(), QStringLiteral("新的\n两行"));
    }
    {
        // An empty title falls back to "输入内容".
        TFRInput dialog(QString(), QStringLiteral("批注"), note);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("输入内容"));
        dialog.Memo1->setPlainText(QStringLiteral("丢弃"));
        dialog.cancelButton->click();
        // Cancel discards the edit and answer() gives the initial text back.
        EXPECT_EQ(dialog.answer(), note);
    }
}

} // namespace
} // namespace lumora::test
