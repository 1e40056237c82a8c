// TOPDisplay: the screen window. It shows the decoded screen with one control per element, draws
// each element once and then refreshes the elements every 100 ms from the register images.
#pragma once

#include "records/export_request/export_request.h"
#include "screen_runtime/refresh/refresh_pass.h"
#include "screen_runtime/screen_window/child_form.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/picture_cache.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QMovie;
class QTextDocument;
class QTextEdit;

namespace orvex {

class ElementListView;
class TNotepadBox;
class TQRCode;
class TTntImage;

class TOPDisplay : public TChildForm, private screen_refresh::RefreshSink {
    Q_OBJECT
public:
    // Creates the window inside the host panel from the decoded screen of the display host.
    explicit TOPDisplay(QWidget *hostPanel);
    ~TOPDisplay() override;

    // The shell keeps the number of the screen shown here.
    int Tag() const { return tag_; }
    void setTag(int screen) { tag_ = screen; }

    // Creates the control of the slot in CurrentSlot and draws it once.
    void OrganEstablish();
    // Two-pixel sunken and raised rims on the element image named in CurrentImageName.
    void EditGenusDrawRim(int W, int H);
    void EditGenusDrawRim2(int W, int H);

    // Renderers: each draws the element of CurrentSlot into the image named in CurrentImageName.
    void TextRefresh();
    void RegisterRefresh();
    void DTextRefresh();
    void ChTextRefresh();
    void DateTimeRefresh();
    void MonogramRefresh();
    void StaticTextRefresh();
    void VirgateRefresh();
    void TrackBarRefresh();
    void DrawLEDRefresh();
    void LampRefresh();
    void FunKeyRefresh();
    void BitManipulationRefresh();
    void DropDownBoxRefresh();
    void MultiStateSwitchRefresh();
    void MeterRefresh();
    void HandRefresh();
    void FanRefresh();
    void BmpRefresh();
    void FlowBlockRefresh();
    void DrawPicture20Refresh();
    void DrawPicture25Refresh();
    void GridRefresh();
    void AlarmMessageRefresh();
    void GallopLamp();
    void QRCodeRefresh();
    void LSTrendRefresh();
    void SSTrendRefresh();
    void XYTrendRefresh();

    // The refresh pass, and the read scheme it builds on request.
    void Timer1Timer();
    // Draws now the elements that read what the link's blocks changed, between two passes. A
    // window whose pass is stopped may no longer have its screen in the element table: it draws
    // nothing.
    void DrawChanged(const registers::ImageChanged &changed);
    void ReadTabScheme(int isBit, int area, int address, int count);
    void SenderReadScheme();
    bool ReadSchemePending() const { return pass_.ReadSchemePending; }
    void SetReadSchemePending(bool pending) { pass_.ReadSchemePending = pending; }
    const screen_refresh::RefreshPass &Pass() const { return pass_; }

    // The hover highlight of an element and its end.
    void HoverHighlight(int slot);
    void Timer2Timer();
    int HoverSlot() const { return HoverSlot_; }
    // Ends the highlight without drawing: the element table no longer holds this screen.
    void DropHoverHighlight();
    // Draws the hovered element back as it is, whatever is open: before its table is replaced.
    void EndHoverHighlight();

    // Runs the renderer of the slot's kind with CurrentSlot and CurrentImageName set to it.
    void RenderSlot(int slot);

    screen_refresh::ControlTable &Controls() { return controls_; }
    const PictureCache &ShownPictures() const { return shownPictures_; }
    QWidget *ElementControl(int slot) const;
    TTntImage *ElementImage(int slot) const;
    // The size the elements were fitted into: the screen size, or the pop-up's own.
    QSize ScreenSize() const { return screenSize_; }

    // The table elements (table_elements.cpp): creation of the table of CurrentSlot, and the
    // focus that makes its description TableHint.
    void HistoryDataCreate();
    void HistoryDBGridEnter(ElementListView *list);

    // The notepad element (notepad_element.cpp): creation of the box of CurrentSlot, its focus,
    // key and change events, and the edit menu by the item's Tag.
    void Memo19Refresh();
    void MemoEditEnter(TNotepadBox *box);
    void restoreEditingMemo(TNotepadBox *box);
    void MemoEditExit(TNotepadBox *box);
    void MemoEditKeyUp(TNotepadBox *box, int key);
    void MemoEditChange(TNotepadBox *box);
    void ItemUndoClick(int tag);

    // The table menu (list_commands.cpp); the shell's print and export commands call the first two.
    void OutExcelClick();
    void P1Click();
    void W2Click();
    // The export request of the focused table: mode line, screen title, then TableHint.
    QString ListRequest(records::ExportJob job) const;

    QTimer Timer1;
    QTimer Timer2;
    QLineEdit *OrganEnter = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *BitImage1 = nullptr;
    QLabel *BitImage2 = nullptr;

    QString EditingMemoName;
    QString EditingMemoText;
    // The box's text as it was when it took the focus, with its line spacing and the styles of
    // a loaded .rtf: what a refused edit puts back.
    QPointer<QTextDocument> EditingMemoDocument;
    uint8_t RecordTableCount = 0;
    uint8_t TrendCount = 0;
    uint8_t BlockTrendCount = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Line {
        QPoint from;
        QPoint to;
        QColor colour;
        int width = 0;
    };

    void FormCreate();
    void connectListCommands();
    void buildNotepadMenu();
    void applyLineSpacing(TNotepadBox *box);
    void showLoadedText(TNotepadBox *box);
    void FormPaint();
    void FormClick();
    void buildComponents();
    void fitScreen();
    void createElements();
    void dropFailedControl(int slot);
    // The picture file number as a picture element of that size shows it, kept for the next time.
    QImage loadShownPicture(int slot, int number, QSize size, bool stretched);

    // Creation of one element's control, by kind (display_elements.cpp).
    QWidget *createControl(int slot, int kind);
    void clampElement(int slot);
    void setUpImage(TTntImage *image, int slot, int kind);
    void setUpTrendScrollBar(int slot);
    void setUpGif(TTntImage *image, int slot);
    void placeControl(QWidget *control, int slot);

    // Operator input on element images (display_input.cpp).
    void OrganOnMouseDown(TTntImage *image, QMouseEvent *event);
    void OrganOnMouseUp(TTntImage *image, QMouseEvent *event);
    void OrganMouseMove(TTntImage *image, QMouseEvent *event);
    int slotOf(const QWidget *control) const;
    void pressElement(int slot, int kind, QPoint at);
    void releaseElement(int slot, int kind, QPoint at);
    bool accessGranted(int slot, bool tellWhenRefused);
    bool touchGranted(int slot);
    void editInPanel(int slot, InputPanel panel);
    void chooseFromDropDown(int slot);
    void setHoverHint(TTntImage *image, int slot, int kind);
    void sendFrames(const std::vector<std::vector<uint8_t>> &frames);

    screen_refresh::PassInputs passInputs();

    // What the refresh pass asks of the controls.
    void Render(int slot) override;
    void ShowControl(int slot, bool visible) override;
    void EnableControl(int slot, bool enabled) override;
    void RunGif(int slot, bool running) override;
    void PlaySound(int number) override;
    void SetQRCode(int slot, std::string_view code) override;
    void RefreshNotepad(int slot) override;
    int64_t ClockSecond() override;
    std::string DateText(int64_t second) override;
    std::string TimeText(int64_t second) override;
    void handOff(int slot);

    DisplayHost &host_;
    int tag_ = 0;
    QSize screenSize_;
    screen_refresh::ControlTable controls_;
    std::array<QWidget *, screen_model::kSlotCount> widgets_{};
    screen_refresh::RefreshPass pass_;
    std::vector<Line> lines_;
    std::array<QMovie *, 10> GifImages_{};
    uint8_t GifCount_ = 0;
    std::array<int8_t, screen_model::kSlotCount> gifOfSlot_{};
    QString HoverImageName_;
    int16_t HoverSlot_ = -1;
    // The slot whose last press was refused because the link is down; -1 when none.
    int refusedPress_ = -1;
    bool missingControlReported_ = false;
    std::bitset<screen_model::kSlotCount> failedAtCreation_;
    std::bitset<screen_model::kSlotCount> qrUnfitReported_;
    // What the picture elements have shown, by picture and size, under a byte budget: a value that
    // toggles between two pictures does not decode them from the disk at every change, and one
    // that counts through many large pictures does not keep them all.
    PictureCache shownPictures_;
    std::set<int> unloadablePictures_;
    bool picturesDroppedReported_ = false;
    std::bitset<screen_model::kSlotCount> pictureTooLargeReported_;
};

// The symbol version a QR element starts at; a longer text takes the smallest larger one.
inline constexpr int kQRElementVersion = 3;
// Lowers the module size of a shown symbol until it lies within place, a module staying at least
// one pixel; false when even that does not fit.
bool FitQRModules(TQRCode &qr, QSize place);

// A project colour (0x00BBGGRR) as a colour to draw with: drawing::DrawingColor.
QColor ColorOfProject(uint32_t value);

// A screen property (an index of ScreenStrings) as a decimal number; none when it holds none.
std::optional<int> ScreenPropertyNumber(const screen_model::ScreenModel &model, int index);

// Value twentieths of a line between the lines of the box's whole text.
void SetMemoLineSpacing(QTextEdit *box, int value);

// The kinds a hovering mouse highlights, and whose highlight ends with a redraw.
bool HoverHighlightKind(int kind);

} // namespace orvex
