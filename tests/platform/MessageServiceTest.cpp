/*
 * Checks the message service through a MessageRecorder installed with ScopedMessageService. It
 * covers the short message calls with the titles and icons they carry, scripted and default
 * answers to questions and file dialogs, restoring the previous service when a scope ends, and
 * turning pipe-separated file filters into Qt's form. The recorder keeps every message and file
 * dialog request in call order, so the tests read them back by index.
 */
#include "platform/MessageRecorder.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(MessageService, ShortFormsCarryTheirTitlesAndIcons)
{
    MessageRecorder rec;
    // Every Msg call in this test goes to rec while scope lives.
    ScopedMessageService scope(&rec);

    Msg::error(QStringLiteral("e"));
    Msg::hint(QStringLiteral("h"));
    Msg::message(QStringLiteral("m"));
    Msg::infoWindow(QStringLiteral("i"));

    // Each call records exactly one message, in call order.
    ASSERT_EQ(rec.messages().size(), 4);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(rec.messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(rec.messages()[1].title, QStringLiteral("提示"));
    EXPECT_EQ(rec.messages()[2].title, QStringLiteral("Message"));
    EXPECT_EQ(rec.messages()[3].title, QStringLiteral("信息窗口"));
    EXPECT_EQ(rec.texts(), (QStringList{QStringLiteral("e"), QStringLiteral("h"),
                                        QStringLiteral("m"), QStringLiteral("i")}));
}

TEST(MessageService, RecorderAnswersFromScriptThenDefaults)
{
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    // One scripted answer is queued. The first question consumes it, and later ones fall back to
    // their defaults.
    rec.answer(MsgButton::Cancel);
    const MsgButtons ync = MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel;

    EXPECT_EQ(Msg::question(kTitleHint, QStringLiteral("q1"), ync), MsgButton::Cancel);
    // The script is empty now, so the question returns its given default, No.
    EXPECT_EQ(Msg::question(kTitleHint, QStringLiteral("q2"), ync, MsgButton::No), MsgButton::No);
    EXPECT_TRUE(Msg::confirm(kTitleHint, QStringLiteral("q3")));  // default OK
    EXPECT_EQ(rec.last().icon, MsgIcon::Question);

    // Dialogs: scripted path, then cancelled.
    rec.answerFile(QStringLiteral("/tmp/a.PST"));
    EXPECT_EQ(Msg::openFile(QStringLiteral("打开工程"), QStringLiteral("/tmp"),
                            QStringLiteral("工程文件(*.PST)|*.PST")),
              QStringLiteral("/tmp/a.PST"));
    // No file path is scripted, so the save dialog returns an empty string, the cancelled result.
    // Both dialog requests are still recorded.
    EXPECT_TRUE(Msg::saveFile(QStringLiteral("s"), QString(), QString()).isEmpty());
    ASSERT_EQ(rec.fileDialogs().size(), 2);
    EXPECT_EQ(rec.fileDialogs()[0].title, QStringLiteral("打开工程"));
    EXPECT_EQ(rec.fileDialogs()[1].kind, FileDialogRequest::Kind::SaveFile);
}

TEST(MessageService, ScopeRestoresPreviousService)
{
    MessageRecorder outer, inner;
    ScopedMessageService a(&outer);
    {
        // The inner scope routes messages to inner only until it ends, then the outer recorder is
        // active again.
        ScopedMessageService b(&inner);
        Msg::hint(QStringLiteral("inner"));
    }
    Msg::hint(QStringLiteral("outer"));
    EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("inner")});
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
}

TEST(MessageService, FileFilterConversion)
{
    // Each case turns "description|pattern" pairs into Qt's "description (patterns)", joined by
    // ";;". Semicolons and commas between patterns become spaces, so a trailing separator leaves a
    // space before ")". An existing space before "(" is not doubled, and an empty filter stays
    // empty.
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"工程文件(*.PST)|*.PST", "工程文件 (*.PST)"},
        {"工程资料 (*.PST)|*.PST", "工程资料 (*.PST)"},
        {"图片|*.jpg;*.png|全部|*.*", "图片 (*.jpg *.png);;全部 (*.*)"},
        {"所有支持的文件格式|*.*,*.JPG;*.BMP;|图片|*.JPG", "所有支持的文件格式 (*.* *.JPG *.BMP );;图片 (*.JPG)"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toQtFileFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
