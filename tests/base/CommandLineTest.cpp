/*
 * Runs CommandLine::parse over a table of argument lists and compares each result with the mode
 * and operand list it should give. Bare arguments open the window with those files. Each option
 * picks its own mode and takes a fixed number of operands, and a wrong count or an unknown option
 * gives Error. For Error rows only a non-empty error text is checked; their file list is not
 * compared.
 */
#include "base/CommandLine.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(CommandLine, Forms)
{
    using M = CommandLine::Mode;
    // One row per argument list. The rows show that `--help` wins over `--version`, that
    // `-platform offscreen` is passed over, that `--` makes the next argument a file even when it
    // starts with "-", and that `--node` is accepted after `--export-pdf` and `--evaluate` but not
    // after `--list`.
    struct Case {
        QStringList args;
        M mode;
        // Operands in the order given. For `--export-pdf` this is source then target, and `--node`
        // with its value never appears here. For `--server-init` the whole connection string is
        // one operand.
        QStringList files;
    } cases[] = {
        {{}, M::Window, {}},
        {{QStringLiteral("/p/工程.PST")}, M::Window, {QStringLiteral("/p/工程.PST")}},
        {{QStringLiteral("a.PST"), QStringLiteral("b.PST")}, M::Window, {QStringLiteral("a.PST"), QStringLiteral("b.PST")}},
        {{QStringLiteral("--version")}, M::Version, {}},
        {{QStringLiteral("--help")}, M::Help, {}},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, M::Help, {}},
        {{QStringLiteral("--bogus")}, M::Error, {}},
        {{QStringLiteral("-x"), QStringLiteral("a.PST")}, M::Error, {}},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.PST")}, M::Window, {QStringLiteral("a.PST")}},
        {{QStringLiteral("--"), QStringLiteral("-odd.PST")}, M::Window, {QStringLiteral("-odd.PST")}},
        {{QStringLiteral("--list"), QStringLiteral("p.PST")}, M::List, {QStringLiteral("p.PST")}},
        {{QStringLiteral("--list")}, M::Error, {}},
        {{QStringLiteral("--check"), QStringLiteral("p.PST")}, M::Check, {QStringLiteral("p.PST")}},
        {{QStringLiteral("--check")}, M::Error, {}},
        {{QStringLiteral("--info"), QStringLiteral("p.PST")}, M::Info, {QStringLiteral("p.PST")}},
        {{QStringLiteral("--info")}, M::Error, {}},
        {{QStringLiteral("--info"), QStringLiteral("a.PST"), QStringLiteral("b.PST")}, M::Error, {}},
        {{QStringLiteral("--export-pdf"), QStringLiteral("a.CLL"), QStringLiteral("a.pdf")}, M::ExportPdf,
         {QStringLiteral("a.CLL"), QStringLiteral("a.pdf")}},
        {{QStringLiteral("--export-jpg"), QStringLiteral("a.CLL")}, M::Error, {}},
        {{QStringLiteral("--export-pdf"), QStringLiteral("p.PST"), QStringLiteral("p.pdf"), QStringLiteral("--node"),
          QStringLiteral("-1003")},
         M::ExportPdf,
         {QStringLiteral("p.PST"), QStringLiteral("p.pdf")}},
        {{QStringLiteral("--export-pdf"), QStringLiteral("p.PST"), QStringLiteral("p.pdf"), QStringLiteral("--node")}, M::Error, {}},
        {{QStringLiteral("--list"), QStringLiteral("p.PST"), QStringLiteral("--node"), QStringLiteral("5")}, M::Error, {}},
        {{QStringLiteral("--list"), QStringLiteral("a.PST"), QStringLiteral("b.PST")}, M::Error, {}},
        {{QStringLiteral("--evaluate"), QStringLiteral("p.PST")}, M::Evaluate, {QStringLiteral("p.PST")}},
        {{QStringLiteral("--evaluate"), QStringLiteral("p.PST"), QStringLiteral("--node"), QStringLiteral("-1003")}, M::Evaluate,
         {QStringLiteral("p.PST")}},
        {{QStringLiteral("--evaluate")}, M::Error, {}},
        {{QStringLiteral("--evaluate"), QStringLiteral("a.CLL"), QStringLiteral("b.CLL")}, M::Error, {}},
        {{QStringLiteral("--server-init"), QStringLiteral("host=db dbname=company")}, M::ServerInit,
         {QStringLiteral("host=db dbname=company")}},
        {{QStringLiteral("--server-init")}, M::Error, {}},
        {{QStringLiteral("--server-init"), QStringLiteral("dbname=a"), QStringLiteral("dbname=b")}, M::Error, {}},
    };
    for (const Case &c : cases) {
        const CommandLine cl = CommandLine::parse(c.args);
        // Joining the arguments into the failure message shows which row failed.
        EXPECT_EQ(cl.mode, c.mode) << c.args.join(QLatin1Char(' ')).toStdString();
        // Error rows leave `files` unchecked and require only that some error text was set.
        if (c.mode != M::Error)
            EXPECT_EQ(cl.files, c.files) << c.args.join(QLatin1Char(' ')).toStdString();
        else
            EXPECT_FALSE(cl.error.isEmpty()) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}
