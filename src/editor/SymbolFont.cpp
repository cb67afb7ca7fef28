#include "editor/SymbolFont.h"

#include "base/TAppIni.h"
#include "numbering/TAxisServer.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace lumora::SymbolFont {

namespace {

QString gFamily;

// The families the program draws with: the forms' Windows names, the CJK faces they stand for,
// and the common Latin and default names.
const QStringList &drawnFamilies()
{
    static const QStringList names{
        QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
        QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"),
        QStringLiteral("KaiTi"), QStringLiteral("KaiTi_GB2312"), QStringLiteral("仿宋"),
        QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong"), QStringLiteral("FangSong_GB2312"),
        QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("幼圆"), QStringLiteral("YouYuan"),
        QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("华文宋体"),
        QStringLiteral("华文楷体"), QStringLiteral("华文仿宋"), QStringLiteral("Arial Unicode MS"),
        QStringLiteral("MS Song"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Zen Hei Sharp"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Droid Sans Fallback"),
        QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif"), QStringLiteral("Sans"), QStringLiteral("Arial"),
        QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
    };
    return names;
}

} // namespace

QString family()
{
    return gFamily;
}

bool install(const QString &fontsDir, QString *error)
{
    TAxisServer &axis = TAxisServer::instance();
    if (const TAppIni *ini = TAppIni::instance())
        axis.setAxisBrackets(ini->AxisBegin, ini->AxisEnd);
    QString fileError;
    axis.load(fontsDir + QStringLiteral("/特殊字符.Txt"), &fileError);

    if (gFamily.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QString path = fontsDir + u'/' + QString::fromLatin1(kFileName);
        const int id = QFile::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (!families.isEmpty()) {
            gFamily = families.first();
            QStringList all = drawnFamilies();
            const QString appFamily = QGuiApplication::font().family();
            if (!all.contains(appFamily))
                all << appFamily;
            // Substitutes are tried after a font's own glyphs, so the symbol font fills in only
            // what the named font lacks.
            for (const QString &name : std::as_const(all))
                QFont::insertSubstitution(name, gFamily);
        } else if (error) {
            *error = QStringLiteral("没找到字体文件: ") + path;
        }
    }
    if (error && error->isEmpty() && !fileError.isEmpty())
        *error = fileError;
    return !gFamily.isEmpty();
}

} // namespace lumora::SymbolFont
