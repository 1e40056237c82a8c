// The curve window: settings panel, chart image and scroll bar over the main window's record
// grid, and printing a record range as pages.
#pragma once

#include "record_viewer/record_view/curve_plot.h"
#include "record_viewer/record_view/record_viewer.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;

namespace dabrin {

class TMyColorFrm;

// A colour field: its colour is its Tag.
class ColourField;

// Reads the records through a const reference, so it can look at the main window's viewer but not
// change it. The viewer has to outlive this window.
class TLSCurrentFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLSCurrentFrm(const RecordViewer &viewer, QWidget *parent = nullptr);
    // Defined out of line because QPrinter is only forward-declared here, and std::unique_ptr
    // needs the complete type to delete it.
    ~TLSCurrentFrm() override;

    ChartSettings readSettings() const;
    // The reference follows the member, so a later redraw changes what the caller sees; copy the
    // pixmap to keep one image.
    const QPixmap &chart() const { return chart_; }
    int pageSize() const { return pageSize_; }
    int pages() const { return pages_; }
    bool chartShown() const { return chartShown_; }
    // The pop-up every colour field opens.
    void setColourPopup(TMyColorFrm *popup) { colourPopup_ = popup; }

    void LSQx_Draw();
    void ScrollBar1Change();
    void SpinEdit3Change();
    void SpinEdit4Change();
    void Print_Page();
    void BitBtn1Click();
    void BitBtn2Click();
    // The print range's pages into one print job on the printer; the reason when it failed.
    std::optional<QString> printRange(QPrinter &printer);
    void OrganBackColClick(ColourField *field);

protected:
    // Qt also sends a show event when a minimised window is restored, so work meant for a real
    // opening has to test event->spontaneous().
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The input widgets for one curve; curves_ holds kCurves of these, null until the tabs are
    // built.
    struct CurveControls {
        QComboBox *mode = nullptr;
        ColourField *colour = nullptr;
        QComboBox *style = nullptr;
        QComboBox *width = nullptr;
        QSpinBox *buffer = nullptr;
        QSpinBox *full = nullptr;
        QSpinBox *zero = nullptr;
    };
    // Pairs a widget with its text in both languages. The texts are bare pointers, so they must
    // outlive the window, as string literals do.
    struct Caption {
        QWidget *widget;
        const char *zh;
        const char *en;
    };

    QWidget *buildPanel();
    QWidget *buildChartGroup();
    QWidget *buildTabs();
    QWidget *buildCurveTab(int k);
    QWidget *buildOtherTab();
    QWidget *buildXTab();
    QWidget *buildYTab();
    QWidget *buildPrintGroup();
    void FormCreate();
    void FormShow();
    void FormClose();
    void setCaptions(bool chinese);
    QLabel *label(QWidget *parent, const char *zh, const char *en);
    // A QSpinBox starts with the range 0 to 99 and clamps to it, so the range must be set before
    // the value: 500 set first would become 99.
    QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int value);
    ColourField *colourField(QWidget *parent, const char *name, uint32_t colour);
    void paintChart(const ChartPlan &plan, const ChartSettings &s);
    std::optional<QString> printPages(QPrinter &printer);
    // The printer set up before, else the desktop's default one, else the one the user picks;
    // nothing when the user cancels.
    QPrinter *readyPrinter();

    const RecordViewer &viewer_;
    // Null until setColourPopup is called, so a colour field clicked before that has no pop-up to
    // open.
    TMyColorFrm *colourPopup_ = nullptr;
    // Empty until a printer has been set up, then kept so that the next print job can use it
    // again.
    std::unique_ptr<QPrinter> printer_;
    std::vector<Caption> captions_;
    // The widget pointers from here on start null. Qt parents delete their child widgets, so plain
    // pointers are enough.
    QWidget *panel_ = nullptr;
    QWidget *chartArea_ = nullptr;
    QLabel *image_ = nullptr;
    QLabel *noData_ = nullptr;
    QScrollBar *scrollBar_ = nullptr;
    QSpinBox *width_ = nullptr;
    QSpinBox *height_ = nullptr;
    QSpinBox *gridColumns_ = nullptr;
    QSpinBox *gridRows_ = nullptr;
    ColourField *background_ = nullptr;
    ColourField *gridColour_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    std::array<CurveControls, kCurves> curves_;
    QCheckBox *noGrid_ = nullptr;
    QCheckBox *noXInfo_ = nullptr;
    QCheckBox *noYLabels_ = nullptr;
    QCheckBox *noPointValue_ = nullptr;
    ColourField *xColour_ = nullptr;
    QComboBox *xFont_ = nullptr;
    QComboBox *timeFormat_ = nullptr;
    QSpinBox *yMax_ = nullptr;
    QSpinBox *yMin_ = nullptr;
    QSpinBox *decimals_ = nullptr;
    QSpinBox *labelCount_ = nullptr;
    ColourField *labelColour_ = nullptr;
    QComboBox *yFont_ = nullptr;
    QSpinBox *start_ = nullptr;
    QSpinBox *end_ = nullptr;
    QLineEdit *startStamp_ = nullptr;
    QLineEdit *endStamp_ = nullptr;
    QLabel *pagesLabel_ = nullptr;
    QPushButton *printerSetup_ = nullptr;
    QPushButton *print_ = nullptr;

    // A null pixmap until a chart is painted; chartShown_ starts false to match.
    QPixmap chart_;
    bool chartShown_ = false;
    // True before the constructor body runs, so change signals raised while controls get their
    // first values can be told from a user's edit.
    bool building_ = true;
    int pageSize_ = 0;
    int pages_ = 0;
    // No real size is -1, not even that of an empty grid, so a first comparison cannot match.
    int lastSize_ = -1;
};

} // namespace dabrin
