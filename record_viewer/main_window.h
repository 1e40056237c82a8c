// Dabrin's main window: toolbar, record grid, column-title editor and export gauge, thin over
// the record viewer's logic.
#pragma once

#include "record_viewer/record_view/record_viewer.h"
#include "record_viewer/record_view/viewer_settings.h"
#include "record_viewer/record_view/workbook_writer.h"
#include "platform/paced_gauge.h"
#include "shell/helpers/progress_pace.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace dabrin {

class GridModel;
class TitleEditor;

class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget *parent = nullptr);
    ~TMainFrm() override;

    const RecordViewer &viewer() const { return viewer_; }
    // The Open button after the file dialog: the chosen path.
    void OpenFile(const QString &path);
    // Where the file dialog opens: the folder of the file opened last, at first Orvex's record folder.
    QString openDialogFolder() const;
    void setWorkbookOpener(WorkbookOpener opener) { openWorkbook_ = std::move(opener); }
    // The window the "输出曲线" button shows.
    void setCurveWindow(QWidget *window) { curveWindow_ = window; }
    bool chinese() const;

    void OpenClick();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void DShow_FormatChange(int index);
    void BufferNameChange(int index);
    void StringGrid1DblClick();
    void RzBackground1DblClick();
    void N2Click();
    void N3Click();
    void N7Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar(QWidget *panel);
    void buildMenu();
    void FormCreate();
    void FormShow();
    void showViewer();
    void showMessage(const std::optional<ViewerMessage> &message);
    void showCounter();
    void rowFilled(int row);

    RecordViewer viewer_;
    QString lastFolder_;
    bool keyExists_ = false;
    WorkbookOpener openWorkbook_;
    QWidget *curveWindow_ = nullptr;

    GridModel *model_ = nullptr;
    QToolButton *menuButton_ = nullptr;
    QPushButton *open_ = nullptr;
    QPushButton *clear_ = nullptr;
    QPushButton *counter_ = nullptr;
    QComboBox *bufferName_ = nullptr;
    QComboBox *format_ = nullptr;
    QPushButton *export_ = nullptr;
    QPushButton *curve_ = nullptr;
    QTableView *grid_ = nullptr;
    QProgressBar *gauge_ = nullptr;
    std::unique_ptr<platform::PacedGauge> exportGauge_;
    shell::ProgressPace loadPace_;
    TitleEditor *titleEditor_ = nullptr;
    QMenu *menu_ = nullptr;
    QMenu *languageMenu_ = nullptr;
    QAction *n2_ = nullptr;
    QAction *n3_ = nullptr;
    QAction *n7_ = nullptr;
    QAction *n8_ = nullptr;
};

} // namespace dabrin
