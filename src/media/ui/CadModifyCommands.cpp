/*
 * Runs the modify commands 311 to 317 and 319 on a drawing as a step machine: `start` takes the
 * targets from the `selection` callback or waits at the select step, later steps gather a base
 * point, a second point, a number or a word, and each final step calls a `CadModify` operation and
 * hands its result to `done`. `mCommand` holds the command number and `mStep` its step; `point`
 * dispatches on both together. The `report`, `selection` and `clearSelection` callbacks are tested
 * before each call. The offset repeats its pick-entity and pick-side steps at one distance until
 * Enter. `preview` gives transformed copies of the targets for the rubber band.
 */
#include "media/ui/CadModifyCommands.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadModify.h"
#include "media/cad/CadTransform.h"

#include <cmath>
#include <numbers>

namespace lumora::media::ui {

using cad::CadModify;
using cad::CadModifyResult;

namespace {

const QString kBasePoint = QStringLiteral("指定基点:");

} // namespace

void CadModifyCommands::setDrawing(cad::CadDrawing *drawing)
{
    // A running command is cancelled first, since its targets are entity indices of the previous
    // drawing.
    if (drawing == mDrawing)
        return;
    cancel();
    mDrawing = drawing;
}

bool CadModifyCommands::runs(int number)
{
    // A number runs here exactly when it has a caption.
    return !caption(number).isEmpty();
}

QString CadModifyCommands::caption(int number)
{
    switch (number) {
    case 311: return QStringLiteral("删除");
    case 312: return QStringLiteral("拷贝");
    case 313: return QStringLiteral("移动");
    case 314: return QStringLiteral("旋转");
    case 315: return QStringLiteral("缩放");
    case 316: return QStringLiteral("镜像");
    case 317: return QStringLiteral("炸开");
    case 319: return QStringLiteral("偏移");
    default: return QString();
    }
}

void CadModifyCommands::say(const QString &line) const
{
    if (report)
        report(line);
}

void CadModifyCommands::ask(Want want, const QString &prompt, int step)
{
    mWant = want;
    mPrompt = prompt;
    mStep = step;
}

// Returns to idle, but `mOffsetDistance` is kept so the next offset offers it as the default.
void CadModifyCommands::finish()
{
    mCommand = 0;
    mStep = 0;
    mWant = Want::Nothing;
    mPrompt.clear();
    mTargets.clear();
    mHasBase = false;
    mOffsetEntity = -1;
}

bool CadModifyCommands::start(int number)
{
    if (!runs(number) || !mDrawing)
        return false;
    // A running command is ended first, so a "*取消*" line precedes the new command's name.
    if (active())
        cancel();
    mCommand = number;
    mHasBase = false;
    say(QStringLiteral("命令: ") + caption(number));
    if (number == 319) {
        // The offset picks its entities one by one after the distance.
        ask(Want::Number, mOffsetDistance > 0 ? QStringLiteral("指定偏移距离 <%1>:").arg(mOffsetDistance, 0, 'g', 10)
                                              : QStringLiteral("指定偏移距离:"),
            0);
        return true;
    }
    // Entities selected beforehand are used at once; otherwise the select step waits until Enter
    // calls `selected`.
    if (selection && !selection().isEmpty())
        selected();
    else
        ask(Want::Nothing, QStringLiteral("选择对象:"), kSelect);
    return true;
}

void CadModifyCommands::selected()
{
    mTargets = selection ? selection() : QList<int>();
    if (mTargets.isEmpty()) {
        say(QStringLiteral("未选择对象。"));
        finish();
        return;
    }
    say(QStringLiteral("找到 %1 个对象").arg(mTargets.size()));
    switch (mCommand) {
    // Erase and explode need no more input and end at once; only explode reports entities it could
    // not handle.
    case 311: done(CadModify::erase(*mDrawing, mTargets), QString()); break;
    case 317: done(CadModify::explode(*mDrawing, mTargets), QStringLiteral("炸开")); break;
    case 316: ask(Want::Point, QStringLiteral("指定镜像线的第一点:"), 1); break;
    default: ask(Want::Point, kBasePoint, 1); break;
    }
}

// Entities on locked layers are always reported; skipped ones only when the command names what it
// could not do.
void CadModifyCommands::done(const CadModifyResult &result, const QString &skippedWhat)
{
    if (result.locked > 0)
        say(QStringLiteral("%1 个对象在锁定的图层上, 未修改。").arg(result.locked));
    if (result.skipped > 0 && !skippedWhat.isEmpty())
        say(QStringLiteral("%1 个对象不能%2。").arg(result.skipped).arg(skippedWhat));
    if (mCommand == 319) {
        // The next entity at the same distance, until Enter.
        mOffsetEntity = -1;
        mHasBase = false;
        ask(Want::Nothing, QStringLiteral("选择要偏移的对象 <退出>:"), kEntity);
        return;
    }
    // The selection is emptied after the edit, since the operation may have added or removed
    // entities and moved the indices.
    if (clearSelection)
        clearSelection();
    finish();
}

double CadModifyCommands::angleTo(const QPointF &p) const
{
    // Degrees, counterclockwise from the positive x axis around the base point; base (0,0) and p
    // (0,10) give 90.
    return std::atan2(p.y() - mBase.y(), p.x() - mBase.x()) * 180 / std::numbers::pi;
}

void CadModifyCommands::point(const QPointF &p)
{
    if (!active() || !mDrawing || !std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    // Command and step form one key, so move (313) at step 2 gives 3132.
    switch (mCommand * 10 + mStep) {
    case 3121: case 3131: case 3141: case 3151: case 3161:
        mBase = p;
        mHasBase = true;
        if (mCommand == 314)
            ask(Want::Distance, QStringLiteral("指定旋转角度:"), 2);
        else if (mCommand == 315)
            ask(Want::Distance, QStringLiteral("指定比例因子:"), 2);
        else if (mCommand == 316)
            ask(Want::Point, QStringLiteral("指定镜像线的第二点:"), 2);
        else
            ask(Want::Point, QStringLiteral("指定第二点:"), 2);
        break;
    case 3122: done(CadModify::copy(*mDrawing, mTargets, mBase, p), QString()); break;
    case 3132: done(CadModify::move(*mDrawing, mTargets, mBase, p), QString()); break;
    case 3142: done(CadModify::rotate(*mDrawing, mTargets, mBase, angleTo(p)), QString()); break;
    // For scale, the distance from the base point is the factor: base (0,0) and p (3,4) give 5,
    // and `number` rejects a zero distance.
    case 3152: number(std::hypot(p.x() - mBase.x(), p.y() - mBase.y())); break;
    case 3162:
        // Two equal points give no mirror line, so the step stays at 2 and waits for another
        // point.
        if (p == mBase) {
            say(QStringLiteral("两点不能重合, 请重新指定:"));
            break;
        }
        mSecond = p;
        ask(Want::Word, QStringLiteral("是否删除源对象?[是(Y)/否(N)] <N>:"), 3);
        break;
    case 3192:
        done(CadModify::offset(*mDrawing, {mOffsetEntity}, mOffsetDistance, p), QStringLiteral("偏移"));
        break;
    default:
        break;
    }
}

void CadModifyCommands::number(double value)
{
    if (!active() || !mDrawing || !std::isfinite(value))
        return;
    // A typed number at the rotate step is taken as the angle in degrees; scale and the offset
    // distance must be above zero, and at any other step a number is refused.
    if (mCommand == 314 && mStep == 2) {
        done(CadModify::rotate(*mDrawing, mTargets, mBase, value), QString());
    } else if ((mCommand == 315 && mStep == 2) || (mCommand == 319 && mStep == 0)) {
        if (!(value > 0)) {
            say(QStringLiteral("数值必须大于零, 请重新输入:"));
            return;
        }
        if (mCommand == 315) {
            done(CadModify::scale(*mDrawing, mTargets, mBase, value), QString());
        } else {
            mOffsetDistance = value;
            ask(Want::Nothing, QStringLiteral("选择要偏移的对象 <退出>:"), kEntity);
        }
    } else {
        say(QStringLiteral("需要点, 请重新输入:"));
    }
}

void CadModifyCommands::word(const QString &w)
{
    // Only the mirror's answer step takes a word: Y or 是 deletes the source entities, N or 否 keeps
    // them, in any case and with surrounding spaces ignored; anything else is reported and the
    // step stays.
    if (mCommand == 316 && mStep == 3) {
        const QString upper = w.trimmed().toUpper();
        if (upper == QStringLiteral("Y") || upper == QStringLiteral("是")) {
            done(CadModify::mirror(*mDrawing, mTargets, mBase, mSecond, true), QString());
            return;
        }
        if (upper == QStringLiteral("N") || upper == QStringLiteral("否")) {
            done(CadModify::mirror(*mDrawing, mTargets, mBase, mSecond, false), QString());
            return;
        }
    }
    say(QStringLiteral("无效的选项: %1").arg(w));
}

void CadModifyCommands::entity(int index)
{
    if (!pickingEntity() || !mDrawing)
        return;
    // An index outside the drawing's entities is reported and the pick step stays.
    if (index < 0 || index >= mDrawing->entities().size()) {
        say(QStringLiteral("未找到对象。"));
        return;
    }
    mOffsetEntity = index;
    ask(Want::Point, QStringLiteral("指定要偏移的那一侧上的点:"), 2);
}

void CadModifyCommands::enter()
{
    if (!active())
        return;
    // Enter takes the selection at the select step, answers N for the mirror, reuses a positive
    // last offset distance, and at any other step ends the command, which is how the offset loop
    // is left.
    if (mStep == kSelect) {
        selected();
    } else if (mCommand == 316 && mStep == 3) {
        word(QStringLiteral("N"));
    } else if (mCommand == 319 && mStep == 0 && mOffsetDistance > 0) {
        number(mOffsetDistance);
    } else {
        finish();
    }
}

void CadModifyCommands::cancel()
{
    // Does nothing when idle, so no extra "*取消*" line is reported.
    if (!active())
        return;
    say(QStringLiteral("*取消*"));
    finish();
}

QVector<cad::CadEntity> CadModifyCommands::preview(const QPointF &cursor) const
{
    // Only a command waiting at step 2 with a base point shows a preview; offset never does.
    if (!mDrawing || !mHasBase || mStep != 2 || mCommand == 319)
        return {};
    QTransform t;
    switch (mCommand) {
    case 312: case 313: t = cad::CadTransform::moving(mBase, cursor); break;
    case 314: t = cad::CadTransform::rotation(mBase, angleTo(cursor)); break;
    case 315: {
        // As in `point`, the cursor's distance from the base is the factor; a zero distance gives
        // no preview.
        const double factor = std::hypot(cursor.x() - mBase.x(), cursor.y() - mBase.y());
        if (!(factor > 0))
            return {};
        t = cad::CadTransform::scaling(mBase, factor);
        break;
    }
    case 316:
        if (cursor == mBase)
            return {};
        t = cad::CadTransform::mirroring(mBase, cursor);
        break;
    default: return {};
    }
    QVector<cad::CadEntity> out;
    const QVector<cad::CadEntity> &entities = mDrawing->entities();
    // At most `kMaxPreview` entities are transformed, and target indices outside the entity list
    // are skipped.
    for (int i : mTargets) {
        if (out.size() >= kMaxPreview)
            break;
        if (i >= 0 && i < entities.size())
            out.append(cad::CadTransform::apply(entities[i], t));
    }
    return out;
}

} // namespace lumora::media::ui
