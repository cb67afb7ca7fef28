#include "cell/view/SystemSymbolDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

constexpr int kColumns = 12;

struct Page { const char *name; const char *symbols; };
// Symbols are written as UTF-8 runs; each code point is one symbol.
const Page kPages[] = {
    {"数学符号", "±×÷＝≠≈≡≤≥＜＞≮≯∞∝√∛∑∏∫∮∂∠⊥∥∽≌∵∴∈∉⊂⊃⊆⊇∪∩∧∨¬∀∃∅％‰‱′″"},
    {"单位符号", "℃℉°㎜㎝㎞㎡㎥㏄㎎㎏㎖㎗㎘㏑㏒㎲㎳㎾㎿Ω℧Å￠￡￥$€§№™®©Φ"},
    {"希腊字母", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω"},
    {"序号", "①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳⑴⑵⑶⑷⑸⑹⑺⑻⑼⑽⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑㈠㈡㈢㈣㈤㈥㈦㈧㈨㈩"},
    {"罗马数字", "ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹⅺⅻ"},
    {"其他符号", "√×○●△▲□■◇◆☆★→←↑↓↖↗↘↙※〓＃＆＠§¤〔〕【】《》「」『』"},
};

} // namespace

int SystemSymbolDialog::pageCount()
{
    return int(std::size(kPages));
}

QStringList SystemSymbolDialog::symbols(int page)
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    const QString all = QString::fromUtf8(kPages[page].symbols);
    for (char32_t code : all.toUcs4())
        out.append(QString::fromUcs4(&code, 1));
    return out;
}

SystemSymbolDialog::SystemSymbolDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("插入系统符号"));
    mPages = new QTabWidget;
    for (int page = 0; page < pageCount(); ++page) {
        const QStringList list = symbols(page);
        auto *grid = new QTableWidget((int(list.size()) + kColumns - 1) / kColumns, kColumns);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setDefaultSectionSize(34);
        grid->verticalHeader()->setDefaultSectionSize(34);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        QFont big = grid->font();
        big.setPointSize(big.pointSize() + 5);
        for (int i = 0; i < list.size(); ++i) {
            auto *item = new QTableWidgetItem(list.at(i));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(big);
            grid->setItem(i / kColumns, i % kColumns, item);
        }
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, page](int row, int col) { choose(page, row, col); });
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, page](int row, int col) {
            if (choose(page, row, col))
                accept();
        });
        mPages->addTab(grid, QString::fromUtf8(kPages[page].name));
    }
    mPages->setMinimumSize(kColumns * 34 + 30, 6 * 34 + 40);

    auto *chosen = new QLabel;
    mChosen = chosen;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("插入"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mPages, &QTabWidget::currentChanged, this, [this, buttons, chosen] {
        mSymbol.clear();
        chosen->clear();
        buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    });
    // The chosen symbol shows large beside the buttons.
    QFont large = chosen->font();
    large.setPointSize(large.pointSize() + 14);
    chosen->setFont(large);
    chosen->setMinimumWidth(60);
    chosen->setObjectName(QStringLiteral("chosen"));
    mOk = buttons->button(QDialogButtonBox::Ok);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chosen);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mPages);
    layout->addLayout(bottom);
}

bool SystemSymbolDialog::choose(int page, int row, int col)
{
    const QStringList list = symbols(page);
    const int i = row * kColumns + col;
    if (row < 0 || col < 0 || col >= kColumns || i >= list.size())
        return false;
    mSymbol = list.at(i);
    mChosen->setText(mSymbol);
    mOk->setEnabled(true);
    return true;
}

} // namespace lumora::cell
