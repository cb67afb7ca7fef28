#include "SummaryMarks.h"

#include "FormSource.h"

namespace lumora::mkdata {

namespace {

const FormStatement *notedCell(const FormSource &form, const QString &note)
{
    for (const FormStatement &st : form.statements)
        if (st.kind == FormStatement::Cell && st.hasNote && st.note.trimmed() == note)
            return &st;
    return nullptr;
}

} // namespace

bool checkSummaryMarks(const FormSource &form, QString *error)
{
    if (form.nodeType < 32 || form.nodeType > 34)
        return true;
    const auto fail = [&](int line, const QString &message) {
        *error = QStringLiteral("%1:%2: %3").arg(form.file).arg(line).arg(message);
        return false;
    };
    const FormStatement *position = notedCell(form, QStringLiteral("部位"));
    if (!position)
        return fail(1, QStringLiteral("a summary form needs a cell noted \"部位\" on its first data row"));
    if (!notedCell(form, QStringLiteral("表头")))
        return fail(1, QStringLiteral("a summary form needs a cell noted \"表头\" for the group's name"));
    const FormStatement *end = notedCell(form, QStringLiteral("结尾"));
    if (!end || end->rect.col2 != position->rect.col1 - 1 || end->rect.row1 < position->rect.row1)
        return fail(end ? end->line : position->line,
                    QStringLiteral("a summary form needs \"结尾\" in the column left of \"部位\", on its last data row"));
    const QString value = form.nodeType == 34 ? QStringLiteral("结果") : QStringLiteral("数量");
    const FormStatement *valueCell = notedCell(form, value);
    if (!valueCell || valueCell->rect.row1 != position->rect.row1 || valueCell->rect.col1 <= position->rect.col1)
        return fail(valueCell ? valueCell->line : position->line,
                    QStringLiteral("\"%1\" belongs right of \"部位\" in its row").arg(value));
    return true;
}

} // namespace lumora::mkdata
