#pragma once

#include "media/cad/CadDrawing.h"
#include "media/cad/CadEntity.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace lumora::media::cad {
class CadDrawing;
}

namespace lumora::media::ui {

// The drawing commands as steps: each step asks for one thing (a point, a distance, a number,
// a word or a text) with a prompt, takes it, and moves on; the last step adds the entities to
// the drawing through its undo stack, one undo step for the whole command. It has no widgets:
// `CadInteraction` feeds it the points of the mouse and of the command line, and paints the
// preview it gives for the cursor. Numbers are those of the window's command table:
// 201 point, 205 line, 209 polyline, 210 polygon, 212 rectangle, 221 to 224 circles, 229 arc,
// 245 text, 246 hatch, 252 insert block, 253 insert picture, 257 make block, 320 linear and
// 321 aligned dimension.
class CadDrawCommands
{
public:
    static constexpr int kAlignedDimension = 321;

    // What the running step takes. A Point step also takes a plain number as a distance along
    // the cursor's direction; a Distance step takes a number or a point (its distance from the
    // last point).
    enum class Want { Nothing, Point, Distance, Number, Word, Text };

    CadDrawCommands() = default;

    void setDrawing(cad::CadDrawing *drawing);
    cad::CadDrawing *drawing() const { return mDrawing; }

    // Whether `number` is a drawing command run here, and its caption for the command line.
    static bool runs(int number);
    static QString caption(int number);

    // Starts a command (ending any running one first); false when the number is not one of
    // these or there is no drawing.
    bool start(int number);
    bool active() const { return mCommand != 0; }
    int command() const { return mCommand; }
    Want want() const { return mWant; }
    QString prompt() const { return mPrompt; }

    // The point relative input and ortho refer to: the last point this command took, else the
    // last point of any command; none before the first.
    bool hasBasePoint() const { return mHasLast; }
    // The points this command has taken so far.
    int pointCount() const { return int(mPoints.size()); }
    QPointF basePoint() const { return mLast; }

    void point(const QPointF &p);
    void number(double value);
    void word(const QString &word);  // upper-cased keyword or name
    void text(const QString &text);  // raw text (texts, block names)
    void enter();                    // Enter alone or the right button: the default, or the end
    // Escape: ends the command; a line or polyline keeps the segments already given.
    void cancel();

    // What the command would add with the cursor at `cursor`, for the rubber band.
    QVector<cad::CadEntity> preview(const QPointF &cursor) const;

    // Hooks: lines for the command line's history; the closed polyline or circle near a point
    // (an entity index, -1 for none) for the hatch; the layer and text style new entities get.
    std::function<void(const QString &)> report;
    std::function<int(const QPointF &)> pickBoundary;
    QString layer = QStringLiteral("0");
    QString textStyle = QStringLiteral("Standard");

private:
    void ask(Want want, const QString &prompt, int step);
    void finish();
    void commit(QVector<cad::CadEntity> entities, const QString &undoText);
    void say(const QString &line) const;
    // Whether a value that must be positive is; says so when not.
    bool positive(double value) const;
    void takePoint(const QPointF &p);
    void takeValue(double value);
    void takeWord(const QString &word);
    void commitLines(bool close);
    cad::CadEntity polylineOf(bool closed, const QPointF *cursor = nullptr) const;
    // The bulge of an arc from the last point to `end` that goes on tangent to the polyline.
    double tangentBulge(const QPointF &end) const;
    QString polylinePrompt() const;
    void commitHatch();
    void makeBlock(const QPointF &corner);
    void choosePicture();

    QPointer<cad::CadDrawing> mDrawing;
    int mCommand = 0;
    int mStep = 0;
    Want mWant = Want::Nothing;
    QString mPrompt;
    QVector<QPointF> mPoints;
    QVector<double> mBulges;  // of the polyline segment starting at each point
    bool mArcMode = false;
    QPointF mLast;
    bool mHasLast = false;
    // Settings remembered between commands, as CAD users expect.
    int mSides = 4;
    bool mInscribed = true;
    double mWidth = 0;
    double mTextHeight = 2.5;
    double mTextRotation = 0;
    QString mPattern = QStringLiteral("SOLID");
    double mPatternScale = 1, mPatternAngle = 0;
    double mScale = 1;
    QString mBlock;
    cad::CadEntity mBoundary;
    QString mPicture;
    int mPictureWidth = 0, mPictureHeight = 0;
};

} // namespace lumora::media::ui
