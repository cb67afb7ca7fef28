#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

// What the program was asked to do on its command line. A plain argument is a project file to
// open in the window; options starting with "--" run without a window.
struct CommandLine {
    enum class Mode { Window, Version, Help, List, Check, Info, ExportPdf, ExportImage, Evaluate,
                      ExportXlsx, ImportWorkbook, Error, ExportVolumes, ServerInit };

    Mode mode = Mode::Window;
    QStringList files;   // plain arguments, in order
    QString error;       // what was wrong, for Mode::Error
    int node = kNoNode;  // --node ID: the subtree a project export prints
    static constexpr int kNoNode = -2147483647 - 1;
    QString party = QStringLiteral("全部");   // --party: whose volumes --export-volumes writes

    // Reads the arguments after the program name. Unknown options give Mode::Error.
    static CommandLine parse(const QStringList &arguments);

    // True when the arguments ask for something that runs without a window.
    bool headless() const { return mode != Mode::Window; }

    // The text `--help` prints.
    static QString usage();

    // Exit code of an unknown option or a malformed call.
    static constexpr int kUsageError = 2;
};

} // namespace lumora
