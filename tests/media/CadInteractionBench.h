#pragma once
// The fixture of the drawing view's interaction tests: a drawing in a view shown offscreen, with
// its interaction, typed input and the command line's history.

#include "media/cad/CadDrawing.h"
#include "media/cad/CadShapes.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/CadView.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <vector>

namespace lumora::media {

// A view over a drawing with its interaction, shown offscreen.
struct Bench
{
    cad::CadDrawing drawing;
    ui::CadView view;
    std::unique_ptr<ui::CadInteraction> draw;

    explicit Bench(const QVector<cad::CadEntity> &entities = {}, const QRectF &frame = QRectF(-10, -10, 120, 80))
    {
        drawing.entitiesRef() = entities;
        // Two far corners frame the view; they are taken out again before drawing starts.
        drawing.entitiesRef().append(cad::CadShapes::point(frame.topLeft()));
        drawing.entitiesRef().append(cad::CadShapes::point(frame.bottomRight()));
        view.resize(640, 400);
        view.setDrawing(&drawing);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        drawing.entitiesRef().resize(drawing.entitiesRef().size() - 2);
        drawing.notifyChanged();
        draw = std::make_unique<ui::CadInteraction>(&view);
    }

    void type(const std::vector<const char *> &lines)
    {
        for (const char *line : lines)
            draw->submit(QString::fromUtf8(line));
    }

    QPoint pixel(double x, double y) const { return view.worldToPixel(QPointF(x, y)).toPoint(); }

    QString history() const
    {
        return draw->commandLine()->findChild<QPlainTextEdit *>(QStringLiteral("cadHistory"))->toPlainText();
    }
};

inline void expectVertex(const cad::CadVertex &v, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

} // namespace lumora::media
