#include "base/FontSetup.h"

#include <QFont>
#include <QStringList>

namespace lumora {

void installFontSubstitutions()
{
    // WenQuanYi Zen Hei comes first: PDFs made with it stay searchable. Noto CJK fills in
    // where it is missing.
    const QStringList cjk{QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Noto Serif CJK SC")};
    const char *const windowsNames[] = {
        "宋体", "新宋体", "SimSun", "NSimSun", "黑体", "SimHei", "楷体", "楷体_GB2312", "KaiTi",
        "KaiTi_GB2312", "仿宋", "仿宋_GB2312", "FangSong", "FangSong_GB2312", "微软雅黑",
        "Microsoft YaHei", "隶书", "LiSu", "幼圆", "YouYuan", "华文宋体", "华文楷体", "华文仿宋",
        "Arial Unicode MS", "MS Song",
    };
    for (const char *name : windowsNames)
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
}

} // namespace lumora
