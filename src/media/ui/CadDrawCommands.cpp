/*
 * Runs interactive drawing commands as a step-by-step state machine over one drawing. start()
 * picks a command by number and asks for its first input; ask() records what kind of input is
 * wanted, the prompt and a step number. point(), number(), word(), text(), enter() and cancel()
 * feed user input in, and takePoint(), takeValue() and takeWord() route it by command and step.
 * Picked points collect in mPoints (with bulges for polylines) until CadShapes builds the entities
 * and commit() adds them to the drawing. finish() ends the command, while settings such as side
 * count, text height, scale, pattern and width persist as the next defaults, and preview() draws
 * the same state against the cursor without touching the drawing.
 */
#include "media/ui/CadDrawCommands.h"

#include "media/cad/CadBlockMaker.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadPictureFormats.h"
#include "media/cad/CadShapes.h"
#include "platform/MessageService.h"

#include <QFileInfo>

#include <cmath>
#include <numbers>

namespace lumora::media::ui {

using cad::CadEntity;
using cad::CadShapes;

namespace {

// Up to ten significant digits in 'g' form, so 1.0 shows as "1" and 2.5 as "2.5" in the default
// shown in a prompt.
QString num(double v) { return QString::number(v, 'g', 10); }

// std::hypot avoids overflow or underflow when squaring the coordinate differences.
double distance(const QPointF &a, const QPointF &b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

// Degrees from the positive x axis toward positive y, in -180..180; from (0,0) to (0,1) gives 90.
double angleDegrees(const QPointF &from, const QPointF &to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / std::numbers::pi;
}

// Shared by every non-positive number check and by the polygon's coincident-point case.
const QString kPositive = QStringLiteral("数值必须大于零, 请重新输入:");

} // namespace

// The same drawing again leaves a running command alone. Otherwise cancel() runs while mDrawing is
// still the old drawing, so a partial line or polyline is committed there, not to the new one.
void CadDrawCommands::setDrawing(cad::CadDrawing *drawing)
{
    if (drawing == mDrawing)
        return;
    cancel();
    mDrawing = drawing;
}

// start() refuses any number outside this set.
bool CadDrawCommands::runs(int number)
{
    switch (number) {
    case 201: case 205: case 209: case 210: case 212: case 221: case 222: case 223: case 224:
    case 229: case 245: case 246: case 252: case 253: case 257: case 320: case kAlignedDimension:
        return true;
    default:
        return false;
    }
}

// Also serves as the undo text passed to commit(); unknown numbers get an empty caption.
QString CadDrawCommands::caption(int number)
{
    switch (number) {
    case 201: return QStringLiteral("点");
    case 205: return QStringLiteral("线");
    case 209: return QStringLiteral("多义线");
    case 210: return QStringLiteral("多边形");
    case 212: return QStringLiteral("矩形");
    case 221: return QStringLiteral("圆(圆心, 半径)");
    case 222: return QStringLiteral("圆(圆心, 直径)");
    case 223: return QStringLiteral("圆(两点)");
    case 224: return QStringLiteral("圆(三点)");
    case 229: return QStringLiteral("圆弧(三点)");
    case 245: return QStringLiteral("文本");
    case 246: return QStringLiteral("填充");
    case 252: return QStringLiteral("插入块");
    case 253: return QStringLiteral("插入图像");
    case 257: return QStringLiteral("生成块");
    case 320: return QStringLiteral("线性标注");
    case kAlignedDimension: return QStringLiteral("对齐标注");
    default: return QString();
    }
}

// Without a report callback the messages are dropped.
void CadDrawCommands::say(const QString &line) const
{
    if (report)
        report(line);
}

// On refusal the caller returns without calling ask(), so the same step waits and the user can
// retype.
bool CadDrawCommands::positive(double value) const
{
    if (value > 0)
        return true;
    say(kPositive);
    return false;
}

// mPoints is left as it is; the step number is what takePoint, takeValue, enter and preview use to
// tell one step of a command from another.
void CadDrawCommands::ask(Want want, const QString &prompt, int step)
{
    mWant = want;
    mPrompt = prompt;
    mStep = step;
}

// mWidth, mArcMode, mSides, mTextHeight, mScale, mBlock and the pattern settings are not reset
// here; mBulges and mArcMode are reset by start() instead.
void CadDrawCommands::finish()
{
    mCommand = 0;
    mStep = 0;
    mWant = Want::Nothing;
    mPrompt.clear();
    mPoints.clear();
    mBoundary = CadEntity();
}

// Returns false only for an unknown number or no drawing. It returns true even when the command
// ends at once, as when the drawing has no blocks or the picture dialog is left.
bool CadDrawCommands::start(int number)
{
    if (!runs(number) || !mDrawing)
        return false;
    // Cancelling first may commit a partly drawn line or polyline from the previous command.
    if (active())
        cancel();
    mCommand = number;
    mPoints.clear();
    mBulges.clear();
    // A new polyline starts with straight segments.
    mArcMode = false;
    say(QStringLiteral("命令: ") + caption(number));
    switch (number) {
    case 201: ask(Want::Point, QStringLiteral("指定点:"), 0); break;
    case 205: ask(Want::Point, QStringLiteral("指定第一点:"), 0); break;
    case 209: ask(Want::Point, QStringLiteral("指定起点:"), 0); break;
    case 210: ask(Want::Number, QStringLiteral("输入边的数目 <%1>:").arg(mSides), 0); break;
    case 212: ask(Want::Point, QStringLiteral("指定第一个角点:"), 0); break;
    case 221: case 222: ask(Want::Point, QStringLiteral("指定圆的圆心:"), 0); break;
    case 223: ask(Want::Point, QStringLiteral("指定圆直径的第一个端点:"), 0); break;
    case 224: ask(Want::Point, QStringLiteral("指定圆上的第一个点:"), 0); break;
    case 229: ask(Want::Point, QStringLiteral("指定圆弧的起点:"), 0); break;
    case 245: ask(Want::Point, QStringLiteral("指定文字的起点:"), 0); break;
    case 246: ask(Want::Point, QStringLiteral("选择闭合多义线或圆:"), 0); break;
    case 320: case kAlignedDimension:
        ask(Want::Point, QStringLiteral("指定第一条尺寸界线原点:"), 0);
        break;
    case 252: {
        const QVector<cad::CadBlock> &blocks = mDrawing->blocks();
        // Blocks whose names start with "*" belong to dimensions and hatches.
        QString first;
        for (const cad::CadBlock &b : blocks)
            if (!b.name.startsWith(QLatin1Char('*'))) {
                first = b.name;
                break;
            }
        if (first.isEmpty()) {
            say(QStringLiteral("图形中没有块定义。"));
            finish();
            return true;
        }
        // The remembered block is offered again only while the drawing still has it; otherwise the
        // first usable block becomes the default.
        if (mBlock.isEmpty() || !mDrawing->block(mBlock))
            mBlock = first;
        ask(Want::Text, QStringLiteral("输入块名 <%1>:").arg(mBlock), 0);
        break;
    }
    case 253:
        choosePicture();
        break;
    case 257: ask(Want::Text, QStringLiteral("输入块名:"), 0); break;
    }
    return true;
}

void CadDrawCommands::choosePicture()
{
    // An empty file name ends the command silently; a non-empty refusal is shown as an error
    // first. For an accepted file the refusal check also fills in the pixel size.
    const QString file = Msg::openFile(QStringLiteral("插入图像"), QString(), cad::CadPictureFormats::dialogFilter());
    QSize size;
    const QString refusal = file.isEmpty() ? QString() : cad::CadPictureFormats::refusal(file, &size);
    if (file.isEmpty() || !refusal.isEmpty()) {
        if (!refusal.isEmpty())
            Msg::error(refusal);
        finish();
        return;
    }
    // The pixel size sets the preview footprint and is passed to CadShapes::image along with the
    // scale answered later.
    mPicture = QFileInfo(file).absoluteFilePath();
    mPictureWidth = size.width();
    mPictureHeight = size.height();
    say(QStringLiteral("图像: %1 (%2 x %3 像素)").arg(mPicture).arg(mPictureWidth).arg(mPictureHeight));
    ask(Want::Point, QStringLiteral("指定插入点:"), 0);
}

// Takes the list by value so each entity can be stamped with the current layer. An empty list adds
// nothing, so no empty undo step is made.
void CadDrawCommands::commit(QVector<CadEntity> entities, const QString &undoText)
{
    if (!mDrawing || entities.isEmpty())
        return;
    for (CadEntity &e : entities)
        e.layer = layer;
    mDrawing->addEntities(entities, undoText);
}

// n points give n-1 separate line entities; closing adds last-to-first, so four points closed give
// four lines. One point gives an empty list, which commit() ignores.
void CadDrawCommands::commitLines(bool close)
{
    QVector<CadEntity> lines;
    for (qsizetype i = 0; i + 1 < mPoints.size(); ++i)
        lines.append(CadShapes::line(mPoints[i], mPoints[i + 1]));
    if (close && mPoints.size() >= 3)
        lines.append(CadShapes::line(mPoints.last(), mPoints.first()));
    commit(lines, caption(205));
}

// Vertex i carries the bulge of the segment from i to i+1, with 0 where mBulges has no entry. With
// a cursor, a rubber-band vertex is added and the last picked vertex gets the bulge takePoint
// would store, so the preview matches the click; a cursor on the last point adds nothing, avoiding
// a zero-length segment.
CadEntity CadDrawCommands::polylineOf(bool closed, const QPointF *cursor) const
{
    QVector<cad::CadVertex> v;
    for (qsizetype i = 0; i < mPoints.size(); ++i)
        v.append(cad::CadVertex{mPoints[i].x(), mPoints[i].y(), mBulges.value(i)});
    if (cursor && !v.isEmpty() && *cursor != mPoints.last()) {
        v.last().bulge = mArcMode ? tangentBulge(*cursor) : 0;
        v.append(cad::CadVertex{cursor->x(), cursor->y(), 0});
    }
    return CadShapes::polyline(v, closed, mWidth);
}

// A bulge is tan of a quarter of the arc's included angle, and the angle between start tangent and
// chord is half of it, so tan(angle/2) is the bulge. Example: arriving eastward, t=(1,0), with end
// straight north, c=(0,1), gives angle 90 and bulge 1, a half circle.
double CadDrawCommands::tangentBulge(const QPointF &end) const
{
    // The arc leaves the last point along the direction the polyline arrives there with.
    const qsizetype n = mPoints.size();
    const QPointF at = mPoints.last();
    // With only one point there is no arrival direction, so the arc starts along positive x.
    QPointF t(1, 0);
    if (n >= 2) {
        // The end tangent of the previous segment is its chord turned by half the included angle;
        // for a straight segment, bulge 0, it is the chord itself. t need not be unit length
        // because atan2 takes only the ratio.
        const QPointF chord = at - mPoints[n - 2];
        const double half = 2 * std::atan(mBulges.value(n - 2));  // half the included angle
        t = QPointF(chord.x() * std::cos(half) - chord.y() * std::sin(half),
                    chord.x() * std::sin(half) + chord.y() * std::cos(half));
    }
    const QPointF c = end - at;
    // atan2 of cross and dot product gives the signed turn from t to the chord; left of t is
    // positive, giving a positive (counterclockwise) bulge.
    const double angle = std::atan2(t.x() * c.y() - t.y() * c.x(), t.x() * c.x() + t.y() * c.y());
    // Straight back along the tangent there is no arc: a half circle is the nearest.
    return std::clamp(std::tan(angle / 2), -1e6, 1e6);
}

// Arc mode offers L to go back to lines; line mode offers A for arcs.
QString CadDrawCommands::polylinePrompt() const
{
    return mArcMode ? QStringLiteral("指定圆弧的端点或 [闭合(C)/直线(L)/宽度(W)/放弃(U)]:")
                    : QStringLiteral("指定下一点或 [圆弧(A)/闭合(C)/宽度(W)/放弃(U)]:");
}

// When CadShapes::hatch yields nothing, nothing is committed, but the command still finishes.
void CadDrawCommands::commitHatch()
{
    if (auto h = CadShapes::hatch(mBoundary, mPattern, mPatternScale, mPatternAngle))
        commit({*h}, caption(246));
    finish();
}

// Non-finite coordinates are dropped without a message.
void CadDrawCommands::point(const QPointF &p)
{
    if (!active() || !std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    if (mWant == Want::Distance) {
        // A point answers a distance with its distance from the step's base point.
        if (mCommand == 245 && mStep == 2) {
            // Text rotation and block rotation take the angle of the point from the picked point
            // instead of its distance.
            takeValue(angleDegrees(mPoints.value(0), p));
            return;
        }
        if (mCommand == 252 && mStep == 3) {
            takeValue(angleDegrees(mPoints.value(0), p));
            return;
        }
        // The polygon's size step takes a point on the polygon itself rather than a distance.
        if (mCommand == 210 && mStep == 3) {
            takePoint(p);
            return;
        }
        // Example: center (0,0) and point (3,4) give 5; takeValue halves it when the step wants a
        // diameter.
        takeValue(distance(mPoints.value(0), p));
        return;
    }
    if (mWant != Want::Point) {
        say(QStringLiteral("需要数值或选项。"));
        return;
    }
    takePoint(p);
}

// mLast is updated before any per-command check, so even a point the command then refuses becomes
// mLast.
void CadDrawCommands::takePoint(const QPointF &p)
{
    mLast = p;
    mHasLast = true;
    switch (mCommand) {
    case 201:
        commit({CadShapes::point(p)}, caption(201));
        finish();
        return;
    case 205:
    case 209:
        // A repeated point would give a zero-length segment.
        if (!mPoints.isEmpty() && mPoints.last() == p) {
            say(QStringLiteral("与上一点重合, 请重新指定:"));
            return;
        }
        // The segment ending at p belongs to the previous vertex's bulge; the 0 appended next
        // keeps mBulges the same length as mPoints.
        if (mCommand == 209 && !mPoints.isEmpty())
            mBulges.last() = mArcMode ? tangentBulge(p) : 0;
        mPoints.append(p);
        mBulges.append(0);
        // Closing is offered only once three points exist, matching the check in takeWord.
        if (mCommand == 205)
            ask(Want::Point, mPoints.size() >= 3 ? QStringLiteral("指定下一点或 [闭合(C)/放弃(U)]:")
                                                 : QStringLiteral("指定下一点或 [放弃(U)]:"), 1);
        else
            ask(Want::Point, polylinePrompt(), 1);
        return;
    // Step 1 takes the center and step 3 a point on the polygon; step 2 wants a word and step 0 a
    // number, so points are not accepted there.
    case 210:
        if (mStep == 1) {
            mPoints = {p};
            ask(Want::Word, QStringLiteral("输入选项 [内接于圆(I)/外切于圆(C)] <%1>:")
                                .arg(mInscribed ? QLatin1Char('I') : QLatin1Char('C')), 2);
        } else if (mStep == 3) {
            if (p == mPoints.value(0)) {
                say(kPositive);
                return;
            }
            commit({CadShapes::polygon(mPoints.value(0), p, mSides, mInscribed)}, caption(210));
            finish();
        }
        return;
    case 212:
        if (mPoints.isEmpty()) {
            mPoints = {p};
            ask(Want::Point, QStringLiteral("指定另一个角点:"), 1);
            return;
        }
        // Equal x or equal y would give zero width or height; (0,0) then (5,0) is refused.
        if (p.x() == mPoints[0].x() || p.y() == mPoints[0].y()) {
            say(QStringLiteral("矩形的宽和高不能为零, 请重新指定另一个角点:"));
            return;
        }
        commit({CadShapes::rectangle(mPoints[0], p)}, caption(212));
        finish();
        return;
    // Both commands then wait for a distance; only 221 also accepts D to switch to a diameter.
    case 221:
    case 222:
        mPoints = {p};
        ask(Want::Distance, mCommand == 221 ? QStringLiteral("指定圆的半径或 [直径(D)]:")
                                            : QStringLiteral("指定圆的直径:"), 1);
        return;
    case 223:
        if (mPoints.isEmpty()) {
            mPoints = {p};
            ask(Want::Point, QStringLiteral("指定圆直径的第二个端点:"), 1);
            return;
        }
        if (p == mPoints[0]) {
            say(QStringLiteral("两点重合, 请重新指定:"));
            return;
        }
        // Example: (0,0) and (4,0) give center (2,0) and radius 2.
        commit({CadShapes::circle((mPoints[0] + p) / 2, distance(mPoints[0], p) / 2)}, caption(223));
        finish();
        return;
    case 224:
    case 229: {
        // The step number equals the count of points collected, so preview and later steps can
        // tell the second point from the third.
        if (mPoints.size() < 2) {
            if (!mPoints.isEmpty() && mPoints.last() == p) {
                say(QStringLiteral("两点重合, 请重新指定:"));
                return;
            }
            mPoints.append(p);
            const bool arc = mCommand == 229;
            ask(Want::Point, mPoints.size() == 1
                    ? (arc ? QStringLiteral("指定圆弧的第二个点:") : QStringLiteral("指定圆上的第二个点:"))
                    : (arc ? QStringLiteral("指定圆弧的端点:") : QStringLiteral("指定圆上的第三个点:")),
                int(mPoints.size()));
            return;
        }
        const auto made = mCommand == 229 ? CadShapes::arc(mPoints[0], mPoints[1], p)
                                          : CadShapes::circle(mPoints[0], mPoints[1], p);
        // CadShapes returns nothing for collinear points; the third point is asked for again while
        // the first two are kept.
        if (!made) {
            say(QStringLiteral("三点共线, 请重新指定第三点:"));
            return;
        }
        commit({*made}, caption(mCommand));
        finish();
        return;
    }
    case 245:
        mPoints = {p};
        ask(Want::Distance, QStringLiteral("指定文字高度 <%1>:").arg(num(mTextHeight)), 1);
        return;
    case 246: {
        // pickBoundary returns an entity index or a negative value; without the callback nothing
        // can be picked.
        const int picked = pickBoundary ? pickBoundary(p) : -1;
        if (picked < 0) {
            say(QStringLiteral("未找到闭合多义线或圆, 请重新选择:"));
            return;
        }
        // The hatch takes the outline as it is now, whatever happens to the drawing meanwhile.
        mBoundary = mDrawing->entities().value(picked);
        ask(Want::Word, QStringLiteral("输入图案名 [%1] <%2>:")
                            .arg(CadShapes::hatchPatterns().join(QLatin1Char('/')), mPattern), 1);
        return;
    }
    case 320:
    case kAlignedDimension:
        // Only the second origin is checked against the first; the third point places the
        // dimension line.
        if (mPoints.size() == 1 && p == mPoints[0]) {
            say(QStringLiteral("两点重合, 请重新指定:"));
            return;
        }
        mPoints.append(p);
        if (mPoints.size() == 1) {
            ask(Want::Point, QStringLiteral("指定第二条尺寸界线原点:"), 1);
        } else if (mPoints.size() == 2) {
            ask(Want::Point, QStringLiteral("指定尺寸线位置:"), 2);
        } else {
            commit({mCommand == 320 ? CadShapes::linearDimension(mPoints[0], mPoints[1], p)
                                    : CadShapes::alignedDimension(mPoints[0], mPoints[1], p)},
                   caption(mCommand));
            finish();
        }
        return;
    // Step 2 asks for a scale, so a typed number is accepted while step 1 waits for this point.
    case 252:
        mPoints = {p};
        ask(Want::Number, QStringLiteral("输入比例因子 <%1>:").arg(num(mScale)), 2);
        return;
    case 253:
        mPoints = {p};
        ask(Want::Number, QStringLiteral("输入比例因子 <1>:"), 1);
        return;
    // Step 1 takes the base point, step 2 the first window corner and step 3 the opposite corner.
    // resize(1) keeps only the base point, so an earlier corner from a refused window is dropped.
    case 257:
        if (mStep == 1) {
            mPoints = {p};
            ask(Want::Point, QStringLiteral("选择对象, 指定窗口的第一个角点:"), 2);
        } else if (mStep == 2) {
            mPoints.resize(1);
            mPoints.append(p);
            ask(Want::Point, QStringLiteral("指定窗口的对角点:"), 3);
        } else {
            makeBlock(p);
        }
        return;
    }
}

// A Distance step also accepts a typed number, used as given rather than measured from a point.
void CadDrawCommands::number(double value)
{
    if (!active() || !std::isfinite(value))
        return;
    if (mWant == Want::Number || mWant == Want::Distance) {
        takeValue(value);
        return;
    }
    say(QStringLiteral("需要点或选项。"));
}

// The cases below rely on the step each command is in; for 209 this is only the width step, which
// alone asks for a number.
void CadDrawCommands::takeValue(double value)
{
    switch (mCommand) {
    case 209:  // width
        if (value < 0) {
            say(QStringLiteral("宽度不能为负, 请重新输入:"));
            return;
        }
        mWidth = value;
        ask(Want::Point, polylinePrompt(), 1);
        return;
    case 210:
        if (mStep == 0) {
            // Example: 5.5 and 2 are refused, 6 is taken as the side count and remembered for the
            // next polygon.
            if (value != std::floor(value) || value < 3 || value > 1024) {
                say(QStringLiteral("边数须为 3 到 1024 之间的整数, 请重新输入:"));
                return;
            }
            mSides = int(value);
            ask(Want::Point, QStringLiteral("指定正多边形的中心点:"), 1);
            return;
        }
        if (!positive(value))
            return;
        commit({CadShapes::polygon(mPoints.value(0), value, mSides, mInscribed)}, caption(210));
        finish();
        return;
    case 221:
    case 222:
        if (!positive(value))
            return;
        // 222 always takes a diameter and 221 takes one at step 2 after D; example: 10 at step 2
        // gives radius 5.
        commit({CadShapes::circle(mPoints.value(0), mCommand == 222 || mStep == 2 ? value / 2 : value)},
               caption(mCommand));
        finish();
        return;
    case 245:
        if (mStep == 1) {
            if (!positive(value))
                return;
            mTextHeight = value;
            ask(Want::Distance, QStringLiteral("指定文字的旋转角度 <%1>:").arg(num(mTextRotation)), 2);
        } else if (mStep == 2) {
            // Any angle is accepted, negative included; a picked point answers in degrees.
            mTextRotation = value;
            ask(Want::Text, QStringLiteral("输入文字:"), 3);
        }
        return;
    case 246:
        if (mStep == 2) {
            if (!positive(value))
                return;
            mPatternScale = value;
            ask(Want::Number, QStringLiteral("指定图案角度 <%1>:").arg(num(mPatternAngle)), 3);
            return;
        }
        // Step 3: any angle is accepted and the hatch is made straight away.
        mPatternAngle = value;
        commitHatch();
        return;
    case 252:
        if (mStep == 2) {
            if (!positive(value))
                return;
            mScale = value;
            ask(Want::Distance, QStringLiteral("指定旋转角度 <0>:"), 3);
            return;
        }
        // Step 3: the rotation, in degrees when answered by a point.
        commit({CadShapes::insert(mBlock, mPoints.value(0), mScale, value)}, caption(252));
        finish();
        return;
    case 253:
        if (!positive(value))
            return;
        commit({CadShapes::image(mPicture, mPoints.value(0), mPictureWidth, mPictureHeight, value)}, caption(253));
        finish();
        return;
    // Commands whose steps want only points land here.
    default:
        say(QStringLiteral("需要点。"));
        return;
    }
}

// Text keeps the word exactly as typed for text content and block names; anything else is
// uppercased, so options match in either case.
void CadDrawCommands::word(const QString &w)
{
    if (!active())
        return;
    if (mWant == Want::Text) {
        text(w);
        return;
    }
    takeWord(w.toUpper());
}

void CadDrawCommands::takeWord(const QString &w)
{
    // The first point is never removed. The new last vertex's bulge is cleared because it
    // described the segment just removed.
    auto undoPoint = [this] {
        if (mPoints.size() > 1) {
            mPoints.removeLast();
            mBulges.removeLast();
            mBulges.last() = 0;
            mLast = mPoints.last();
        } else {
            say(QStringLiteral("没有可放弃的点。"));
        }
    };
    // Options are handled only in step 1 of the line and polyline commands; anything else falls
    // through to the later checks.
    if ((mCommand == 205 || mCommand == 209) && mStep == 1) {
        if (w == QLatin1String("U")) {
            undoPoint();
            return;
        }
        if (w == QLatin1String("C")) {
            if (mPoints.size() < 3) {
                say(QStringLiteral("至少需要三个点才能闭合。"));
                return;
            }
            if (mCommand == 205) {
                commitLines(true);
            } else {
                commit({polylineOf(true)}, caption(209));
            }
            finish();
            return;
        }
        // The mode applies from the next segment on; segments already placed keep their bulges.
        if ((w == QLatin1String("A") || w == QLatin1String("L")) && mCommand == 209) {
            mArcMode = w == QLatin1String("A");
            ask(Want::Point, polylinePrompt(), 1);
            return;
        }
        // Step 2 asks for a number; pressing Enter there keeps the current width.
        if (w == QLatin1String("W") && mCommand == 209) {
            ask(Want::Number, QStringLiteral("指定宽度 <%1>:").arg(num(mWidth)), 2);
            return;
        }
    }
    if (mCommand == 210 && mStep == 2 && (w == QLatin1String("I") || w == QLatin1String("C"))) {
        mInscribed = w == QLatin1String("I");
        ask(Want::Distance, QStringLiteral("指定圆的半径:"), 3);
        return;
    }
    if (mCommand == 221 && mStep == 1 && w == QLatin1String("D")) {
        ask(Want::Distance, QStringLiteral("指定圆的直径:"), 2);
        return;
    }
    // w arrives uppercased, so only uppercase entries of hatchPatterns() can match. SOLID needs no
    // scale or angle and is made at once.
    if (mCommand == 246 && mStep == 1) {
        if (!CadShapes::hatchPatterns().contains(w)) {
            say(QStringLiteral("未知的图案名: %1, 请重新输入:").arg(w));
            return;
        }
        mPattern = w;
        if (w == QLatin1String("SOLID")) {
            commitHatch();
            return;
        }
        ask(Want::Number, QStringLiteral("指定图案比例 <%1>:").arg(num(mPatternScale)), 2);
        return;
    }
    // The step is unchanged, so the same input is still awaited.
    say(QStringLiteral("无效的选项: %1").arg(w));
}

// Typed input outside a text step is treated as an option word after trimming.
void CadDrawCommands::text(const QString &t)
{
    if (!active())
        return;
    if (mWant != Want::Text) {
        takeWord(t.trimmed().toUpper());
        return;
    }
    // Text content is kept with its spaces; empty text ends the command without adding anything.
    if (mCommand == 245) {
        if (!t.isEmpty())
            commit({CadShapes::text(mPoints.value(0), mTextHeight, mTextRotation, t, textStyle)}, caption(245));
        finish();
        return;
    }
    const QString name = t.trimmed();
    if (mCommand == 252) {
        // The name stored is the one the drawing's block holds, not the text as typed.
        if (!mDrawing->block(name)) {
            say(QStringLiteral("块 \"%1\" 不存在, 请重新输入:").arg(name));
            return;
        }
        mBlock = mDrawing->block(name)->name;
        ask(Want::Point, QStringLiteral("指定插入点:"), 1);
        return;
    }
    if (mCommand == 257) {
        // An empty problem means the name is acceptable for a new block.
        if (const QString problem = cad::CadBlockMaker::nameProblem(*mDrawing, name); !problem.isEmpty()) {
            say(problem);
            return;
        }
        mBlock = name;
        ask(Want::Point, QStringLiteral("指定基点:"), 1);
    }
}

// Enter accepts the default shown in angle brackets for the current step, where there is one.
void CadDrawCommands::enter()
{
    if (!active())
        return;
    switch (mCommand) {
    case 205:
        // At step 0 no point exists yet, so Enter just ends the command.
        if (mStep == 1)
            commitLines(false);
        finish();
        return;
    case 209:
        if (mStep == 2) {  // width kept
            ask(Want::Point, polylinePrompt(), 1);
            return;
        }
        // A polyline needs at least two points; with fewer, Enter ends the command without adding
        // anything.
        if (mPoints.size() >= 2)
            commit({polylineOf(false)}, caption(209));
        finish();
        return;
    // Step 3 has no default; Enter waits there for a radius.
    case 210:
        if (mStep == 0)
            takeValue(mSides);
        else if (mStep == 2)
            takeWord(mInscribed ? QStringLiteral("I") : QStringLiteral("C"));
        return;
    case 245:
        if (mStep == 1)
            takeValue(mTextHeight);
        else if (mStep == 2)
            takeValue(mTextRotation);
        else if (mStep == 3)
            finish();
        return;
    case 246:
        if (mStep == 1)
            takeWord(mPattern);
        else if (mStep == 2)
            takeValue(mPatternScale);
        else if (mStep == 3)
            takeValue(mPatternAngle);
        return;
    case 252:
        // Step 0 reuses the name check as if the default name had been typed; step 1 still needs a
        // point.
        if (mStep == 0)
            text(mBlock);
        else if (mStep == 2)
            takeValue(mScale);
        else if (mStep == 3)
            takeValue(0);
        return;
    case 253:
        // Scale 1 is the default shown in the prompt.
        if (mStep == 1)
            takeValue(1);
        return;
    default:
        return;  // a step without a default waits for its input
    }
}

// Every other command's collected points are dropped.
void CadDrawCommands::cancel()
{
    if (!active())
        return;
    // What the user has already drawn of a line or polyline is kept.
    if (mCommand == 205 && mStep == 1)
        commitLines(false);
    else if (mCommand == 209 && mPoints.size() >= 2)
        commit({polylineOf(false)}, caption(209));
    say(QStringLiteral("*取消*"));
    finish();
}

// The base point and the window's first corner come from mPoints; make() reports how many objects
// it took.
void CadDrawCommands::makeBlock(const QPointF &corner)
{
    const int taken = cad::CadBlockMaker::make(*mDrawing, mBlock, mPoints.value(0), QRectF(mPoints.value(1), corner),
                                               layer, caption(257));
    // Zero objects: the base point is kept and the window is asked for again from its first
    // corner.
    if (taken == 0) {
        say(QStringLiteral("窗口内没有对象。"));
        mPoints.resize(1);
        ask(Want::Point, QStringLiteral("选择对象, 指定窗口的第一个角点:"), 2);
        return;
    }
    say(QStringLiteral("块 \"%1\" 已生成, 含 %2 个对象。").arg(mBlock).arg(taken));
    finish();
}

// Builds the rubber-band entities for cursor c without changing the drawing; with no points
// picked, first is the origin.
QVector<CadEntity> CadDrawCommands::preview(const QPointF &c) const
{
    QVector<CadEntity> out;
    if (!active())
        return out;
    const QPointF first = mPoints.value(0);
    switch (mCommand) {
    case 205:
        for (qsizetype i = 0; i + 1 < mPoints.size(); ++i)
            out.append(CadShapes::line(mPoints[i], mPoints[i + 1]));
        if (mStep == 1)
            out.append(CadShapes::line(mPoints.last(), c));
        break;
    case 209:
        if (!mPoints.isEmpty())
            out.append(polylineOf(false, mStep == 1 ? &c : nullptr));
        break;
    case 210:
        // A cursor on the center would give a zero-size polygon, so nothing is shown.
        if (mStep == 3 && c != first)
            out.append(CadShapes::polygon(first, c, mSides, mInscribed));
        break;
    case 212:
        if (mStep == 1)
            out.append(CadShapes::rectangle(first, c));
        break;
    case 221: case 222:
        if (mStep >= 1)
            out.append(CadShapes::circle(first, distance(first, c) / (mCommand == 222 || mStep == 2 ? 2 : 1)));
        break;
    case 223:
        if (mStep == 1)
            out.append(CadShapes::circle((first + c) / 2, distance(first, c) / 2));
        break;
    case 224: case 229:
        if (mPoints.size() == 1)
            out.append(CadShapes::line(first, c));
        else if (mPoints.size() == 2) {
            const auto made = mCommand == 229 ? CadShapes::arc(mPoints[0], mPoints[1], c)
                                              : CadShapes::circle(mPoints[0], mPoints[1], c);
            if (made)
                out.append(*made);
        }
        break;
    case 245: case 252:
        // A line from the picked point to the cursor for text height and rotation and for block
        // scale and rotation; the text step itself shows nothing.
        if (mStep == 1 || mStep == 2 || (mCommand == 252 && mStep == 3))
            out.append(CadShapes::line(first, c));
        if (mCommand == 252 && mStep == 1)
            out = {CadShapes::insert(mBlock, c, mScale, 0)};
        break;
    case 253:
        if (mStep == 0)
            out.append(CadShapes::rectangle(c, c + QPointF(mPictureWidth, mPictureHeight)));
        break;
    case 320: case kAlignedDimension:
        if (mPoints.size() == 1)
            out.append(CadShapes::line(first, c));
        else if (mPoints.size() == 2)
            out.append(mCommand == 320 ? CadShapes::linearDimension(mPoints[0], mPoints[1], c)
                                       : CadShapes::alignedDimension(mPoints[0], mPoints[1], c));
        break;
    case 257:
        if (mStep == 3)
            out.append(CadShapes::rectangle(mPoints.value(1), c));
        break;
    default:
        break;
    }
    // Stamped with the same layer commit() would use, so the preview matches what is added.
    for (CadEntity &e : out)
        e.layer = layer;
    return out;
}

} // namespace lumora::media::ui
