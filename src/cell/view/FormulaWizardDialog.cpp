/*
 * Builds the formula dialog for one cell and checks what is typed. The function table feeds both
 * the list widget and functionNames, so a list row number is an index into that table; the help
 * label, the double click and the insert button all rely on this. check is the single gate. The OK
 * handler calls it to keep the dialog open on an error, and apply calls it again before writing,
 * so apply refuses a bad formula even when called without OK. apply strips the leading '=' and
 * stores the text through TCell::SetFormula inside one DialogUndoStep.
 */
#include "cell/view/FormulaWizardDialog.h"

#include "cell/TCell.h"
#include "cell/formula/FormulaFunctions.h"
#include "cell/formula/FormulaParser.h"
#include "cell/model/Limits.h"
#include "cell/view/DialogUndoStep.h"
#include "platform/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

// One row per offered function: the name, the argument text shown after it in the list, and the
// meaning shown in the help label.
struct Function { const char *name; const char *arguments; const char *meaning; };
const Function kFunctions[] = {
    {"SUM", "(数值1, 数值2, …)", "求和"},
    {"AVERAGE", "(数值1, 数值2, …)", "平均值"},
    {"MAX", "(数值1, 数值2, …)", "最大值"},
    {"MIN", "(数值1, 数值2, …)", "最小值"},
    {"COUNT", "(数值1, 数值2, …)", "数字单元格的个数"},
    {"COUNTA", "(值1, 值2, …)", "非空单元格的个数"},
    {"PRODUCT", "(数值1, 数值2, …)", "乘积"},
    {"MEDIAN", "(数值1, 数值2, …)", "中位数"},
    {"STDEV", "(数值1, 数值2, …)", "样本标准差"},
    {"ROUND", "(数值, 小数位数)", "四舍五入"},
    {"ROUNDUP", "(数值, 小数位数)", "向上舍入"},
    {"ROUNDDOWN", "(数值, 小数位数)", "向下舍入"},
    {"TRUNC", "(数值, 小数位数)", "截去小数"},
    {"INT", "(数值)", "向下取整"},
    {"ABS", "(数值)", "绝对值"},
    {"SQRT", "(数值)", "平方根"},
    {"MOD", "(被除数, 除数)", "余数"},
    {"POWER", "(底数, 指数)", "乘幂"},
    {"SIGN", "(数值)", "符号: 1、0 或 -1"},
    {"EXP", "(数值)", "e 的乘幂"},
    {"LN", "(数值)", "自然对数"},
    {"LOG", "(数值, 底数)", "对数"},
    {"LOG10", "(数值)", "常用对数"},
    {"PI", "()", "圆周率"},
    {"CEILING", "(数值, 基数)", "向上舍入为基数的倍数"},
    {"FLOOR", "(数值, 基数)", "向下舍入为基数的倍数"},
    {"IF", "(条件, 成立时的值, 不成立时的值)", "按条件取值"},
    {"IFERROR", "(值, 出错时的值)", "出错时取另一个值"},
    {"AND", "(条件1, 条件2, …)", "全部成立"},
    {"OR", "(条件1, 条件2, …)", "任一成立"},
    {"NOT", "(条件)", "取反"},
    {"LEN", "(文字)", "文字的长度"},
};

} // namespace

// Returns the names in table order, which is also the order of the list rows.
QStringList FormulaWizardDialog::functionNames()
{
    QStringList names;
    for (const Function &f : kFunctions)
        names.append(QString::fromUtf8(f.name));
    return names;
}

QString FormulaWizardDialog::check(const QString &formula)
{
    // The '=' prefix is optional and surrounding spaces are ignored; the length limit and the
    // parser see only what is left. An empty remainder counts as valid, so "=" alone clears the
    // cell's formula.
    QString text = formula.trimmed();
    if (text.startsWith(u'='))
        text.remove(0, 1);
    if (text.isEmpty())
        return QString();
    if (text.size() > limits::kMaxFormulaLength)
        return QStringLiteral("公式太长");
    QString error;
    // The parser's own message is shown under the general heading.
    if (!FormulaParser::parse(text, &error))
        return QStringLiteral("公式有错误\n%1").arg(error);
    // A name followed by "(" outside quotes calls a function the engine must know.
    static const QRegularExpression call(QStringLiteral("([A-Za-z_][A-Za-z0-9_.]*)\\s*\\("));
    // String literals are reduced to "" before the scan, so text inside quotes is not taken for a
    // call. In IF(A1>0,"SUM(x)",1) only IF is looked up. Names are upper-cased, so sum( and SUM(
    // are treated alike. After the first letter a name may contain digits, underscores and dots.
    QString bare = text;
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    bare.replace(quoted, QStringLiteral("\"\""));
    for (auto it = call.globalMatch(bare); it.hasNext();) {
        const QString name = it.next().captured(1).toUpper();
        if (!FormulaFunctions::isKnown(name))
            return QStringLiteral("公式有错误\n未知的函数 %1").arg(name);
    }
    return QString();
}

FormulaWizardDialog::FormulaWizardDialog(TCell *cell, int col, int row, int sheet,
                                         QWidget *parent)
    : QDialog(parent), mCell(cell), mCol(col), mRow(row), mSheet(sheet)
{
    setWindowTitle(QStringLiteral("公式输入"));
    const QString formula = cell->GetFormula(col, row, sheet);
    // The edit always starts with '=' whether or not the cell has a formula, and its length limit
    // allows one extra character for that '='.
    mFormula = new QLineEdit(formula.isEmpty() ? QStringLiteral("=") : QStringLiteral("=") + formula);
    mFormula->setMaxLength(limits::kMaxFormulaLength + 1);
    mFormula->setMinimumWidth(420);
    mFunctions = new QListWidget;
    for (const Function &f : kFunctions)
        mFunctions->addItem(QString::fromUtf8(f.name) + QString::fromUtf8(f.arguments));
    mHelp = new QLabel;
    // The bounds test covers -1, which is sent when the list has no current row.
    connect(mFunctions, &QListWidget::currentRowChanged, this, [this](int i) {
        if (i >= 0 && i < int(std::size(kFunctions)))
            mHelp->setText(QString::fromUtf8(kFunctions[i].name) + QString::fromUtf8(kFunctions[i].arguments)
                           + QStringLiteral(": ") + QString::fromUtf8(kFunctions[i].meaning));
    });
    connect(mFunctions, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertFunction(mFunctions->row(item)); });
    auto *insert = new QPushButton(QStringLiteral("插入函数(&I)"));
    connect(insert, &QPushButton::clicked, this,
            [this] { insertFunction(mFunctions->currentRow()); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("公式(&F):"), mFormula);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->addButton(insert, QDialogButtonBox::ActionRole);
    // A refused formula leaves the dialog open with focus back on the edit. apply checks again and
    // may still write nothing when the text equals the stored formula.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const QString error = check(mFormula->text());
        if (!error.isEmpty()) {
            Msg::error(error);
            mFormula->setFocus();
            return;
        }
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("函数(双击插入):")));
    layout->addWidget(mFunctions, 1);
    layout->addWidget(mHelp);
    layout->addWidget(buttons);
}

void FormulaWizardDialog::insertFunction(int index)
{
    // Out-of-range indexes, including -1 when no row is current, do nothing.
    if (index < 0 || index >= int(std::size(kFunctions)))
        return;
    const QString name = QString::fromUtf8(kFunctions[index].name);
    QString text = mFormula->text();
    // An emptied edit gets its '=' back before inserting.
    if (text.isEmpty())
        text = QStringLiteral("=");
    // The caret is kept after the '='. With text "=" and caret 0, choosing SUM gives "=SUM()", and
    // the caret lands at 1 + 3 + 1 = 5, between the brackets.
    int caret = mFormula->cursorPosition();
    if (caret < 1 && text.startsWith(u'='))
        caret = 1;
    mFormula->setText(text.left(caret) + name + QStringLiteral("()") + text.mid(caret));
    mFormula->setCursorPosition(caret + int(name.size()) + 1);  // between the brackets
    mFormula->setFocus();
}

int FormulaWizardDialog::apply()
{
    // mChanged is reset first, so a refused or unchanged formula reports 0 through changed().
    mChanged = 0;
    const QString error = check(mFormula->text());
    if (!error.isEmpty()) {
        Msg::error(error);
        return 0;
    }
    QString text = mFormula->text().trimmed();
    if (text.startsWith(u'='))
        text.remove(0, 1);
    // Text equal to the stored formula writes nothing and opens no undo step. The comparison is
    // made after trimming, so "= SUM(1)" matches a stored "SUM(1)".
    if (text.trimmed() == mCell->GetFormula(mCol, mRow, mSheet))
        return 0;
    // The undo step brackets the single SetFormula call; mChanged is 1 only when finish() reports
    // true.
    DialogUndoStep step(mCell, QStringLiteral("FormulaWizard"));
    mCell->SetFormula(mCol, mRow, mSheet, text.trimmed());
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
