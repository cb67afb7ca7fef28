#include "tree/TreeCommandStates.h"

namespace lumora {

namespace {

const QString kUpdateFile = QStringLiteral("Tree_UpdateFileByCurNode");
const QString kSaveToTemplate = QStringLiteral("Tree_SaveToTemplateByCurNode");
const QString kLinkInCurNode = QStringLiteral("Tree_addLinkFile_InCurNode");
const QString kFastAdd = QStringLiteral("Tree_FastAddFileNodeByFile");
const QString kCloning = QStringLiteral("Tree_Cloning");
const QString kSameLevelFolder = QStringLiteral("Tree_addSubFolderByTemplateNode");
const QString kSubFolder = QStringLiteral("Tree_addFolderByTemplateNode");
const QString kNewForm = QStringLiteral("Tree_addFileByTemplateNode");
const QString kNewFormOnlyMe = QStringLiteral("Tree_addFileByTemplateNodeOnlyMe");
const QString kFenBuTotal = QStringLiteral("FenBuFenXiangTotal");
const QString kBaoYanDan = QStringLiteral("JianYuanPBaoYiandan");
const QString kLinkByTemplate = QStringLiteral("Tree_addLinkFile_byTemplate");
const QString kPaste = QStringLiteral("Tree_Paste");
const QString kAttributes = QStringLiteral("Tree_ShowNodeAttribute");
const QString kFengXiangTotal = QStringLiteral("Tree_AddFengXiangJianYanPeiFile");

bool in(int t, int low, int high)
{
    return t >= low && t <= high;
}

bool isDocument(int t)
{
    return t == 5 || t == 6 || (t >= 107 && t <= 109) || t == 139 || t == 156;
}

bool isSummaryTable(int t)
{
    return in(t, 107, 109);
}

void enable(CommandStates &s, const QString &name, bool on)
{
    s[name].enabled = on;
}

void show(CommandStates &s, const QString &name, bool on)
{
    s[name].visible = on;
}

void newForms(CommandStates &s, bool on)
{
    enable(s, kNewForm, on);
    enable(s, kNewFormOnlyMe, on);
}

} // namespace

CommandStates projectTreeStates(const ProjectTreeFacts &f)
{
    CommandStates s;
    const bool one = f.selected == 1;
    const int t = f.type;

    const bool documentTable = t == 5 || isSummaryTable(t) || t == 156;
    show(s, kUpdateFile, one && documentTable);
    show(s, kSaveToTemplate, one && documentTable);
    enable(s, kLinkInCurNode, f.focused && one);
    // On a folder it would multiply the folder: tables only.
    enable(s, kFastAdd, one && documentTable);
    // Only a document is copied: a folder's "copy" would be an empty folder inside it.
    enable(s, kCloning, one && isDocument(t));
    show(s, kSameLevelFolder, f.focused && one && t != 150);

    if (one) {
        if (t == 2 || t == 5 || in(t, 32, 38) || t == 156) {
            enable(s, kSubFolder, true);
            newForms(s, t == 2 || in(t, 32, 38));
        } else if (t == 4 || t == 155) {
            // A folder always takes a sub-folder; new forms only inside a table template's
            // mirror.
            enable(s, kSubFolder, true);
            newForms(s, f.belowTableTemplate);
        } else if (t == 6) {
            enable(s, kSubFolder, false);
            newForms(s, false);
        } else if (t == 8) {
            // Volume table folders leave the creation commands as they were.
        } else if (t == 31) {
            enable(s, kSubFolder, true);
            newForms(s, true);
        } else if (isSummaryTable(t)) {
            enable(s, kSubFolder, false);
            newForms(s, false);
        } else {
            enable(s, kSubFolder, true);
            newForms(s, false);
        }
        if (t != 8)
            show(s, kFenBuTotal, isSummaryTable(t));
        show(s, kBaoYanDan, f.projectTreeIsCurrent);
    } else {
        enable(s, kSubFolder, f.selected == 0);
        show(s, kSameLevelFolder, false);
        newForms(s, false);
        show(s, kFenBuTotal, false);
        show(s, kBaoYanDan, false);
    }
    return s;
}

CommandStates templateTreeStates(const TemplateTreeFacts &f)
{
    CommandStates s;
    const bool one = f.selected == 1;
    enable(s, kLinkByTemplate, one);
    enable(s, kNewForm, one && (f.type == 2 || in(f.type, 31, 39)));
    enable(s, kNewFormOnlyMe, one && (f.type == 2 || in(f.type, 31, 38)));
    show(s, kFenBuTotal, false);
    show(s, kBaoYanDan, false);
    return s;
}

CommandStates currentTreeStates(const CurrentTreeFacts &f)
{
    CommandStates s;
    const int t = f.focusedType;
    const bool pasteTarget =
        t == 4 || t == 7 || t == 8 || t == 105 || t == 106 || t == 150 || t == 155;
    enable(s, kPaste,
           f.focused && f.clipMode != -1 && f.clipCount > 0 && (f.administrator || pasteTarget));
    enable(s, kAttributes, f.selected == 1);
    enable(s, kFengXiangTotal, f.selected == 1);
    return s;
}

const QStringList &projectChangingCommands()
{
    static const QStringList commands{
        kNewForm, kNewFormOnlyMe, kLinkByTemplate, kLinkInCurNode, kSameLevelFolder, kSubFolder,
        kCloning, kFastAdd, kPaste, kFenBuTotal, kBaoYanDan, kFengXiangTotal,
        QStringLiteral("Tree_del"), QStringLiteral("Tree_RenameName"), QStringLiteral("Tree_AddNewPJ"),
        QStringLiteral("Tree_MoveUp"), QStringLiteral("Tree_MoveDown"),
        QStringLiteral("Tree_LockDragDrop"), QStringLiteral("Tree_FenbuJianYanPeiFile"),
        QStringLiteral("Tree_ZiFenbuJianYanPeiFile"), QStringLiteral("Tree_FenXianJianYanPeiFile"),
        QStringLiteral("UpdateBaoYuanDanID"), QStringLiteral("insertTreeNodeFromTxtfile"),
        QStringLiteral("Tree_RiZHI"), QStringLiteral("Tree_VolumeDirectory"),
        QStringLiteral("Tree_SetNodeFenXiang"), QStringLiteral("FindtextbyGrid"),
        QStringLiteral("RenameALLNodeName"), QStringLiteral("Tree_UpdataNodeNO"),
        QStringLiteral("ALLSheetSetup"), QStringLiteral("File_Updata_ProjectBaseMessage"),
    };
    return commands;
}

bool changesProject(const QString &command)
{
    return projectChangingCommands().contains(command);
}

} // namespace lumora
