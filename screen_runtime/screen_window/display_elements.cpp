// Creating the control of one element: the table, notepad, marquee and QR code controls, the
// element images with their per-kind set-up, the trend scroll bar and the animated GIFs.
#include "screen_runtime/drawing/system_colors.h"
#include "screen_runtime/screen_window/canvas_font.h"
#include "screen_runtime/screen_window/display.h"
#include "platform/marquee_status.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/element_list_view.h"
#include "screen_runtime/screen_window/notepad_box.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/qr_control/qr_code.h"
#include "screen_runtime/trends/trend_plans.h"
#include "screen_model/element_kinds.h"
#include "screen_model/font_steps.h"
#include "screen_model/screen_model.h"
#include "shell/archive/member_lookup.h"
#include "shell/helpers/helpers.h"
#include "shell/project/project_header.h"

#include <QLabel>
#include <QMovie>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace orvex {

namespace {

using namespace screen_model;

// Appends the number in decimal, so prefix NImage and slot 12 give NImage12.
QString named(const char *prefix, int number)
{
    return QLatin1String(prefix) + QString::number(number);
}

// Value and text kinds count only when their Opt1 is set; the trend and the switch kinds always
// do. Besides the cursor, the answer decides whether setUpImage connects mouse moves at all.
bool handCursorOf(const ElementTable &e, size_t s)
{
    switch (e.Kind[s]) {
    case ekRegister:
    case ekDText:
    case ekChText:
    case ekDate:
    case ekTime:
    case ekMonogram:
        return e.Opt1[s] != 0;
    case ekLSTrend:
    case ekFunKey:
    case ekBitManipulation:
    case ekDropDownBox:
    case ekMultiStateSwitch:
        return true;
    default:
        return false;
    }
}

} // namespace

// Works on the slot in CurrentSlot: createControl makes the widget, the tables here record it, and
// only then is it set up and drawn. Tables match none of the later branches, because createControl
// has already filled them through HistoryDataCreate.
void TOPDisplay::OrganEstablish()
{
    ScreenModel &model = host_.model();
    const int slot = model.CurrentSlot;
    // Must come before the casts to size_t, which would turn a negative slot into a huge index.
    if (slot < 0 || slot >= kSlotCount)
        return;
    const int kind = model.ElementTable.Kind[static_cast<size_t>(slot)];
    QWidget *control = createControl(slot, kind);
    // Lines, sounds and empty slots have no widget, so nothing is recorded for them.
    if (control == nullptr)
        return;
    widgets_[static_cast<size_t>(slot)] = control;
    controls_[static_cast<size_t>(slot)].exists = true;
    if (auto *image = qobject_cast<TTntImage *>(control)) {
        runtimeGlobals().CurrentImageName = image->objectName();
        setUpImage(image, slot, kind);
        // The GIF animates itself; every other image is drawn once now.
        if (kind != ekGif)
            RenderSlot(slot);
    } else if (kind == ekMemo) {
        Memo19Refresh();
    } else if (kind == ekGallopLamp || kind == ekQRCode) {
        // Their own controls are set up once; the marquee then scrolls by itself.
        RenderSlot(slot);
    }
}

// Each widget gets this window as its parent, so Qt deletes it with the window. A kind not named
// in the switch becomes an element image.
QWidget *TOPDisplay::createControl(int slot, int kind)
{
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    switch (kind) {
    case ekRecordTable:
    case ekRecipeTable:
    case ekAlarmHistoryTable:
    case ekActiveAlarmTable: {
        auto *list = new ElementListView(this);
        list->setObjectName(named("MyList", slot - kFirstListSlot));
        placeControl(list, slot);
        // HistoryDataCreate takes no argument and runs before this function returns, so the list
        // is recorded here already; OrganEstablish would store it too late.
        widgets_[s] = list;
        HistoryDataCreate();
        return list;
    }
    case ekMemo: {
        auto *memo = new TNotepadBox(this);
        memo->setObjectName(named("NewMemo", slot));
        placeControl(memo, slot);
        return memo;
    }
    case ekGallopLamp: {
        auto *marquee = new platform::TRzMarqueeStatus(this);
        marquee->setObjectName(named("NewRzMar", slot));
        placeControl(marquee, slot);
        return marquee;
    }
    case ekQRCode: {
        auto *qr = new TQRCode(this);
        qr->setObjectName(named("NewQRCode", slot));
        placeControl(qr, slot);
        return qr;
    }
    case ekLine:
        runtimeGlobals().LineSlots.push_back(static_cast<uint8_t>(slot));
        // For a line, Width and Height hold the end point, not a size: Left 10, Top 20, Width 110,
        // Height 20 runs from (10,20) to (110,20). No widget is made; lines_ keeps it.
        lines_.push_back({QPoint(e.Left[s], e.Top[s]), QPoint(e.Width[s], e.Height[s]),
                          ColorOfProject(static_cast<uint32_t>(e.ForeColor[s])), e.Style[s]});
        return nullptr;
    case ekNone:
    case ekIgnored17:
    case ekSound:
        return nullptr;
    default: {
        auto *image = new TTntImage(this);
        image->setObjectName(named("NImage", slot));
        // Clamping comes first because placeControl takes the geometry from the element table.
        clampElement(slot);
        placeControl(image, slot);
        return image;
    }
    }
}

// The element table keeps the fitted values: the pass and the input handlers use them too.
void TOPDisplay::clampElement(int slot)
{
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    const int width = screenSize_.width();
    const int height = screenSize_.height();
    if (e.Left[s] > width)
        e.Left[s] = 6;
    if (e.Top[s] > height)
        e.Top[s] = 6;
    if (e.Width[s] > width)
        e.Width[s] = static_cast<uint16_t>(width);
    if (e.Height[s] > height)
        e.Height[s] = static_cast<uint16_t>(height);
}

void TOPDisplay::placeControl(QWidget *control, int slot)
{
    const ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    control->setGeometry(e.Left[s], e.Top[s], e.Width[s], e.Height[s]);
    // A child added to a window that is already visible stays hidden until it is shown.
    control->show();
}

// Expects the table values already clamped and the image placed. The common set-up comes before
// the switch because some kinds then replace part of it: a fan sets Hot again, a GIF sets its own
// picture size, and a lamp fills the picture sized here.
void TOPDisplay::setUpImage(TTntImage *image, int slot, int kind)
{
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    e.Hot[s] = 0;
    connect(image, &TTntImage::mouseDown, this, &TOPDisplay::OrganOnMouseDown);
    connect(image, &TTntImage::mouseUp, this, &TOPDisplay::OrganOnMouseUp);

    image->FontColor = ColorOfProject(static_cast<uint32_t>(e.ForeColor[s]));
    // Bits 8 to 11 of Style go to the font choice: a Style of 0x0312 passes 3.
    image->CanvasFont = ElementCanvasFont(host_.header(), host_.projectLanguage(), host_.fontNames(), (e.Style[s] >> 8) & 15);
    image->SetPictureSize(QSize(e.Width[s], e.Height[s]));

    switch (kind) {
    case ekLamp: {
        const auto fore = static_cast<uint32_t>(e.ForeColor[s]);
        const auto back = static_cast<uint32_t>(e.BackColor[s]);
        // A lamp is drawn in both colours, off and on.
        const uint32_t key = drawing::KeyColourApart(drawing::KeyCandidate(fore, back), {fore, back});
        image->Transparent = true;
        // Brush, pen and key are one colour, so the fill below leaves the whole picture
        // transparent until the lamp is drawn.
        image->TransparentColor = image->BrushColor = image->PenColor = ColorOfProject(key);
        image->Picture().fill(image->BrushColor);
        break;
    }
    case ekLSTrend:
        setUpTrendScrollBar(slot);
        break;
    case ekGif:
        setUpGif(image, slot);
        break;
    case ekSSTrend:
        controls_[s].Tag = ++BlockTrendCount;
        break;
    case ekDropDownBox:
    case ekMultiStateSwitch:
    case ekMultiStateView:
        image->BrushColor = ColorOfProject(static_cast<uint32_t>(e.BackColor[s]));
        break;
    case ekAlarmMessage:
        e.Param4[s] = 0;
        e.Param5[s] = 0;
        image->BrushColor = ColorOfProject(static_cast<uint32_t>(e.BackColor[s]));
        break;
    case ekFan:
        e.Text1[s].assign("***");
        // Hot becomes 0 only when characters 18 and 19 of Text2 are "00". The min keeps substr
        // from throwing on a shorter text, which yields fewer than two characters and so gives 1.
        e.Hot[s] = e.Text2[s].view().substr(std::min<size_t>(18, e.Text2[s].size()), 2) == "00" ? 0 : 1;
        break;
    default:
        break;
    }
    if ((kind == ekRegister || kind == ekDText) && e.Opt1[s] != 0)
        image->ShowHint = true;
    if (handCursorOf(e, s)) {
        image->setCursor(Qt::PointingHandCursor);
        // Without tracking, Qt reports moves only while a button is held, and hovering would go
        // unnoticed.
        image->setMouseTracking(true);
        connect(image, &TTntImage::mouseMoved, this, &TOPDisplay::OrganMouseMove);
    }
}

void TOPDisplay::setUpTrendScrollBar(int slot)
{
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    // Trends are numbered from 1, and the number stops at 20, so later ones also get Tag 20.
    TrendCount = static_cast<uint8_t>(std::min(TrendCount + 1, 20));
    controls_[s].Tag = TrendCount;

    // The scale texts sit left of the bar; the renderer's margin is the bar's.
    const int scale = trends::ScaleMargin(e, s, screen_model::FontStepsFor(host_.header().fontTableStart));
    // Created after the image, the bar is stacked above it. It is not entered in widgets_; its
    // object name carries the slot.
    auto *bar = new QScrollBar(Qt::Horizontal, this);
    bar->setObjectName(named("NScroll", slot));
    // With Width 400 and a scale margin of 40, the bar starts 41 pixels in, is 359 wide and ends
    // flush with the element; its maximum is 359 / 10 + 1 = 36.
    const int width = e.Width[s] - (scale + 1);
    bar->setGeometry(e.Left[s] + scale + 1, e.Top[s] + e.Height[s] - 19, std::max(width, 0), 18);
    const int maximum = width / 10 + 1;
    bar->setMaximum(maximum);
    bar->setPageStep(maximum);
    bar->setValue(0);
    bar->setToolTip(QStringLiteral("First"));
    bar->show();
    e.Param1[s] = 0;
    // The table's Address is overwritten with the last pixel column, 399 for a Width of 400.
    e.Address[s] = static_cast<uint16_t>(e.Width[s] - 1);   // the cursor column
}

void TOPDisplay::setUpGif(TTntImage *image, int slot)
{
    const auto s = static_cast<size_t>(slot);
    // GifImages_ has room for ten movies; a further GIF element keeps its image but gets no movie.
    if (GifCount_ >= GifImages_.size())
        return;
    const ElementTable &e = host_.model().ElementTable;
    const QString file = shell::MemberPath(host_.runFolder(), QStringLiteral("GIF") + QString::number(e.Param4[s]) + QStringLiteral(".bin"));
    auto *movie = new QMovie(file, QByteArrayLiteral("gif"), this);
    const int index = GifCount_++;
    GifImages_[static_cast<size_t>(index)] = movie;
    gifOfSlot_[s] = static_cast<int8_t>(index);
    // Decodes the first frame, since the movie has no current image to measure before that. The
    // control then takes the GIF's own size instead of the table's.
    movie->jumpToFrame(0);
    const QSize size = movie->currentImage().size();
    image->resize(size);
    image->SetPictureSize(size);
    image->Picture().fill(image->BrushColor);
    image->setProperty("DesignInfo", index);
    controls_[s].Tag = -1;
    // With the image as context object, Qt drops the connection when the image is destroyed, so
    // the captured pointer is not used afterwards.
    connect(movie, &QMovie::frameChanged, image, [image, movie] {
        image->Picture() = movie->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image->update();
    });
    movie->setCacheMode(QMovie::CacheNone);
    movie->start();
}

} // namespace orvex
