// The properties panel driven offscreen: common layer, colour, linetype and lineweight over a
// mixed selection, a kind's own fields, each edit one undo step over every selected entity not on
// a locked layer, bad numbers refused, and a picture pointed at another file through the file
// dialog (its frame keeps its width, takes the new picture's proportions). With LUMORA_SHOTS set
// to a folder the test leaves a picture of the panel there.
#include "media/cad/CadDrawing.h"
#include "media/ui/CadPropertiesPanel.h"
#include "platform/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace lumora;
using namespace lumora::media;

namespace {

class CadPropertiesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        drawing.layersRef() << cad::CadLayer{QStringLiteral("墙体"), 1} << cad::CadLayer{QStringLiteral("锁定")};
        drawing.layersRef().last().locked = true;
        cad::CadEntity line;
        line.kind = cad::CadKind::Line;
        line.layer = QStringLiteral("墙体");
        line.points = {{0, 0, 0}, {10, 0, 0}};
        cad::CadEntity c1;
        c1.kind = cad::CadKind::Circle;
        c1.points = {{5, 5, 0}};
        c1.radius = 2;
        c1.color = 3;
        cad::CadEntity c2 = c1;
        c2.radius = 3;
        cad::CadEntity lockedCircle = c1;
        lockedCircle.layer = QStringLiteral("锁定");
        cad::CadEntity text;
        text.kind = cad::CadKind::MText;
        text.points = {{1, 2, 0}};
        text.text = QStringLiteral("说明：\n板厚120");
        text.height = 2.5;
        cad::CadEntity image;
        image.kind = cad::CadKind::Image;
        image.points = {{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}};
        image.width = 640;
        image.height = 480;
        image.name = QStringLiteral("旧照片.jpg");
        drawing.entitiesRef() << line << c1 << c2 << lockedCircle << text << image;
    }

    QLineEdit *line(ui::CadPropertiesPanel &p, const QString &caption)
    {
        auto *edit = qobject_cast<QLineEdit *>(p.field(caption));
        EXPECT_TRUE(edit) << caption.toStdString();
        return edit;
    }

    void type(ui::CadPropertiesPanel &p, const QString &caption, const QString &text)
    {
        QLineEdit *edit = line(p, caption);
        edit->setText(text);
        emit edit->editingFinished();
        QCoreApplication::processEvents();
    }

    cad::CadDrawing drawing;
    MessageRecorder recorder;
    ScopedMessageService scope{&recorder};
};

TEST_F(CadPropertiesPanelTest, AKindsFieldsEditAsOneUndoStep)
{
    ui::CadPropertiesPanel panel(drawing);
    EXPECT_EQ(panel.heading(), QStringLiteral("无选择"));
    EXPECT_FALSE(panel.field(QStringLiteral("图层")));

    panel.setSelection({0});
    EXPECT_EQ(panel.heading(), QStringLiteral("直线"));
    EXPECT_EQ(line(panel, QStringLiteral("终点 X"))->text(), QStringLiteral("10"));
    type(panel, QStringLiteral("终点 X"), QStringLiteral("20.5"));
    EXPECT_EQ(drawing.entities()[0].points[1].x, 20.5);
    EXPECT_EQ(drawing.undoStack().count(), 1);
    // Not a number: nothing changes and the field shows the value again.
    type(panel, QStringLiteral("终点 Y"), QStringLiteral("abc"));
    EXPECT_EQ(drawing.entities()[0].points[1].y, 0);
    EXPECT_EQ(line(panel, QStringLiteral("终点 Y"))->text(), QStringLiteral("0"));
    EXPECT_EQ(drawing.undoStack().count(), 1);
    // Undo shows in the panel.
    drawing.undoStack().undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(line(panel, QStringLiteral("终点 X"))->text(), QStringLiteral("10"));

    panel.setSelection({4});
    EXPECT_EQ(line(panel, QStringLiteral("内容"))->text(), QStringLiteral("说明：\\P板厚120"));
    type(panel, QStringLiteral("内容"), QStringLiteral("说明：\\P板厚150"));
    EXPECT_EQ(drawing.entities()[4].text, QStringLiteral("说明：\n板厚150"));
    type(panel, QStringLiteral("高度"), QStringLiteral("0"));
    EXPECT_EQ(drawing.entities()[4].height, 2.5);
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty()) {
        panel.resize(280, 420);
        panel.show();
        QCoreApplication::processEvents();
        panel.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("cad-properties-panel.png")));
    }
}

TEST_F(CadPropertiesPanelTest, SeveralEntitiesShareAnEditExceptThoseOnLockedLayers)
{
    ui::CadPropertiesPanel panel(drawing);
    panel.setSelection({1, 2, 3});
    EXPECT_EQ(panel.heading(), QStringLiteral("圆 (3)"));
    EXPECT_TRUE(line(panel, QStringLiteral("半径"))->text().isEmpty());
    EXPECT_EQ(line(panel, QStringLiteral("半径"))->placeholderText(), QStringLiteral("*多种*"));
    type(panel, QStringLiteral("半径"), QStringLiteral("4"));
    EXPECT_EQ(drawing.entities()[1].radius, 4);
    EXPECT_EQ(drawing.entities()[2].radius, 4);
    EXPECT_EQ(drawing.entities()[3].radius, 2);  // on the locked layer
    EXPECT_EQ(drawing.undoStack().count(), 1);
    type(panel, QStringLiteral("半径"), QStringLiteral("-1"));
    EXPECT_EQ(drawing.entities()[1].radius, 4);

    // A mixed selection shows the common properties only; differing ones read "*多种*".
    panel.setSelection({0, 1});
    EXPECT_EQ(panel.heading(), QStringLiteral("多种 (2)"));
    EXPECT_FALSE(panel.field(QStringLiteral("半径")));
    auto *color = qobject_cast<QComboBox *>(panel.field(QStringLiteral("颜色")));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->currentText(), QStringLiteral("*多种*"));
    color->setCurrentIndex(color->findData(5));
    emit color->activated(color->currentIndex());
    EXPECT_EQ(drawing.entities()[0].color, 5);
    EXPECT_EQ(drawing.entities()[1].color, 5);
    auto *layer = qobject_cast<QComboBox *>(panel.field(QStringLiteral("图层")));
    EXPECT_EQ(layer->currentText(), QStringLiteral("*多种*"));
    QCoreApplication::processEvents();
    layer = qobject_cast<QComboBox *>(panel.field(QStringLiteral("图层")));
    layer->setCurrentIndex(layer->findData(QStringLiteral("墙体")));
    emit layer->activated(layer->currentIndex());
    EXPECT_EQ(drawing.entities()[1].layer, QStringLiteral("墙体"));
    EXPECT_EQ(drawing.undoStack().count(), 3);

    // Only locked entities: nothing can be edited.
    panel.setSelection({3});
    EXPECT_FALSE(line(panel, QStringLiteral("半径"))->isEnabled());
    // Entities that go away leave the selection.
    panel.setSelection({3, 5});
    drawing.removeEntities({5});
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.selection(), QList<int>{3});
    EXPECT_EQ(panel.heading(), QStringLiteral("圆"));
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST_F(CadPropertiesPanelTest, APictureIsPointedAtAnotherFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("新照片.png"));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(file));

    ui::CadPropertiesPanel panel(drawing);
    panel.setSelection({5});
    EXPECT_EQ(panel.heading(), QStringLiteral("图像"));
    EXPECT_EQ(line(panel, QStringLiteral("文件"))->text(), QStringLiteral("旧照片.jpg"));
    recorder.answerFile(file);
    panel.findChild<QToolButton *>(QStringLiteral("browse"))->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.fileDialogs().size(), 1);
    const cad::CadEntity &e = drawing.entities()[5];
    EXPECT_EQ(e.name, file);
    EXPECT_EQ(e.width, 200);
    EXPECT_EQ(e.height, 100);
    // The frame keeps its width (64) and takes the picture's proportions (64 x 32).
    EXPECT_NEAR(e.points[1].x * e.width, 64, 1e-9);
    EXPECT_NEAR(e.points[2].y * e.height, 32, 1e-9);
    EXPECT_EQ(drawing.undoStack().count(), 1);

    // A missing file: the name changes, the frame stays and shows it.
    type(panel, QStringLiteral("文件"), QStringLiteral("不存在.jpg"));
    EXPECT_EQ(drawing.entities()[5].name, QStringLiteral("不存在.jpg"));
    EXPECT_EQ(drawing.entities()[5].width, 200);
    // A cancelled dialog changes nothing.
    panel.findChild<QToolButton *>(QStringLiteral("browse"))->click();
    EXPECT_EQ(drawing.undoStack().count(), 2);
}

} // namespace
