#pragma once

#include "cell/render/PrintJob.h"

#include <QDialog>
#include <QPointer>
#include <QPrintPreviewDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace lumora {

namespace cell {
class CellView;
}

// "打印表格": the overlay print dialog. Modeless, one instance kept by the main window; it acts
// on the table the editor shows at each action (`tableSource`), so the clerk can keep it open
// and select cells in the table meanwhile.
//
// The choices become a PrintJob (mode, sheets, background, copies, the cells to print) that the
// renderer applies while painting: neither the preview nor printing writes anything into the
// table, so it stays exactly as it was (not modified, no undo step, same sheet shown).
//
// Modes: "打印全部", "套打印用户填写内容" (every cell that is not read-only), "套打当前选定单元格"
// (the table's selection when printing), "选择套打方案打印" (the cells of the loaded ".prn"
// scheme, whatever is selected later) and "按套打设置打印" (each cell by its own print flag);
// the last is preselected when the table has such flags. "预览" and "打印" are enabled while a
// printer is chosen and printing is allowed (`eb`: false after a scheme could not be loaded,
// until another mode is chosen). Without a printer the list holds only "打印到PDF文件", which is
// always offered last; printing to it asks for the file once per job.
class TFRprintf : public QDialog
{
    Q_OBJECT

public:
    explicit TFRprintf(QWidget *parent = nullptr);
    ~TFRprintf() override;

    enum Mode { PrintAll, UserContent, Selection, Scheme, StoredFlags };
    enum Range { AllSheets, CurrentSheet, ListedSheets };

    // The table shown now (null when none is shown).
    std::function<cell::CellView *()> tableSource;
    // The folder the scheme and PDF dialogs start in (the user folder).
    QString userDirectory;

    // Shows the dialog for the table shown now: preselects the mode by the table's own print
    // flags and the current sheet for the preview's start.
    void showForTable();

    // The job the dialog's choices make for the table shown now; an empty list of sheets with a
    // message in `error` when they make none.
    bool buildJob(cell::PrintJob *job, QString *error) const;

    // Buttons, as a click runs them (tests call them too). Each returns true when it did its work.
    bool preview();
    bool print();
    bool saveScheme();
    bool loadScheme();

    // State the tests and the opener read or set.
    Mode mode() const;
    void setMode(Mode mode);
    void setRange(Range range, const QString &pages = QString());
    void setCopies(int copies);
    void setBackground(bool on);
    QStringList printerNames() const;
    void setPrinter(const QString &name);
    bool printingAllowed() const { return mEb; }
    bool canPrint() const;
    QList<QPoint> schemeCells() const { return mSchemeCells; }
    QPrintPreviewDialog *previewWindow() const { return mPreview; }

    static QString pdfPrinterName();

private:
    void modeClicked(int id);
    void updateButtons();
    cell::CellView *table() const;
    bool printOn(QPrinter *printer, const cell::PrintJob &job, QString *error) const;
    void closePreview();

    QComboBox *mPrinters = nullptr;
    QButtonGroup *mModes = nullptr;
    QButtonGroup *mRanges = nullptr;
    QLineEdit *mPages = nullptr;
    QCheckBox *mBackground = nullptr;
    QSpinBox *mCopies = nullptr;
    QPushButton *mPreviewButton = nullptr;
    QPushButton *mPrintButton = nullptr;
    QPointer<QPrintPreviewDialog> mPreview;
    QList<QPoint> mSchemeCells;
    bool mEb = true;
    int mSheetIndex = 0;
};

} // namespace lumora
