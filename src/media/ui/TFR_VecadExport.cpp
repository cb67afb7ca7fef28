// The drawing editor's export "插入图形到表格": the view's region rendered as a picture and put
// into the selected cells of the table the editor was opened with.
#include "media/ui/TFR_Vecad.h"

#include "cell/TCell.h"
#include "media/cad/CadPictureExport.h"
#include "media/cad/CadPictureFile.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/VecadNavigator.h"
#include "platform/MessageService.h"

#include <QDir>
#include <QFileInfo>

namespace lumora::media::ui {

// Returns true only when the picture was written and the table reports it inserted; floating is
// handed unchanged to TablePictureInsert::insert. A null Cell1 or a cancelled question returns
// false with no message, and every other failure shows its own message first.
bool TFR_Vecad::exportToTable(bool floating)
{
    if (!Cell1)
        return false;
    if (Cell1->WorkbookReadonly) {
        Msg::error(QStringLiteral("不能修改只读表格!"));
        return false;
    }
    const MsgButton answer = Msg::box(
        kTitleHint,
        QStringLiteral("转换成白底黑线图请按\"是\"\r\r按线条颜色输出请按\"否\r\r不输出请按\"取消\"\r\r"
                       "提示:图片过大时会导致图片不清淅,可适当调节绘图窗口的大小后重新输出 "),
        MsgIcon::Question, MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel, MsgButton::Yes);
    // Yes gives a white background with black lines and No keeps the line colours, because render
    // at 42 receives answer == Yes; Cancel or closing the box ends the export.
    if (answer != MsgButton::Yes && answer != MsgButton::No)
        return false;
    // Any navigation or interactive command still in progress is ended before the view's region is
    // read for the picture.
    mNavigator->cancel();
    mInteraction->cancel();

    // The picture's size comes from the selected cells, and an empty size means no usable
    // selection, so nothing is rendered.
    const QSizeF paper = TablePictureInsert::targetSize(*Cell1);
    if (paper.isEmpty()) {
        Msg::hint(QStringLiteral("请先在表格中选择要插入图形的单元格。"));
        return false;
    }
    const QString folder = QFileInfo(mFileName).absolutePath();
    // Pictures that the drawing refers to are looked up relative to the folder of the drawing's
    // own file.
    const QImage picture = cad::CadPictureExport::render(
        *mDrawing, mNavigator->visibleWorld(), paper, answer == MsgButton::Yes,
        [folder](const QString &name) { return cad::CadPictureFile::load(name, folder); });
    if (cad::CadPictureExport::isBlank(picture)) {
        Msg::hint(QStringLiteral("绘图窗口中没有图形，没有插入图片。请先绘图或打开图形，"
                                 "并用\"窗口缩放\"框选要插入的部分。"));
        return false;
    }
    QString error;
    if (!cad::CadPictureExport::writePng(picture, outpicFileName, &error)) {
        Msg::error(error);
        return false;
    }
    // LastImageId seeds the target and is read back after the insert, so any id that insert leaves
    // in mTarget carries over to the next export.
    mTarget.imageId = LastImageId;
    const TablePictureInsert::Outcome outcome = TablePictureInsert::insert(*Cell1, outpicFileName, mTarget, floating);
    LastImageId = mTarget.imageId;
    switch (outcome) {
    case TablePictureInsert::Outcome::Inserted:
        mInteraction->report(QStringLiteral("已插入图形到表格 (%1 × %2 像素)").arg(picture.width()).arg(picture.height()));
        return true;
    case TablePictureInsert::Outcome::ReadOnly:
        Msg::error(QStringLiteral("不能修改只读表格!"));
        return false;
    case TablePictureInsert::Outcome::NoSelection:
        Msg::hint(QStringLiteral("请先在表格中选择要插入图形的单元格。"));
        return false;
    case TablePictureInsert::Outcome::NotAccepted:
        Msg::error(QStringLiteral("表格不能接受图片文件 %1").arg(QDir::toNativeSeparators(outpicFileName)));
        return false;
    }
    // Reached only when outcome holds a value that none of the cases above names.
    return false;
}

} // namespace lumora::media::ui
