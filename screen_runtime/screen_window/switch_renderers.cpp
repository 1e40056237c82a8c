// Renderers of the bit button, the drop-down box and the multi-state switch and view.
#include "screen_model/screen_model.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/picture_sources.h"
#include "screen_runtime/screen_window/switch_drawing.h"
#include "screen_runtime/screen_window/text_target.h"
#include "shell/registers/register_images.h"

namespace orvex {

namespace {

// Flag and key are set together so that the image never pairs a new flag with the key of an
// earlier state.
void setTransparency(TTntImage &image, bool transparent, const QColor &key)
{
    image.Transparent = transparent;
    image.TransparentColor = key;
}

} // namespace

// Redraws from the state cached in the control's Tag and reads no register here, so the Tag has to
// be current before the call. Without a current text target nothing is touched.
void TOPDisplay::BitManipulationRefresh()
{
    const auto t = CurrentTextTarget(*this, host_);
    if (!t)
        return;
    const screen_model::ElementTable &e = host_.model().ElementTable;
    const BitButtonDrawing d = BitButtonPlan(e, t->slot, controls_[t->slot].Tag, t->setting,
                                             host_.languageMemo(t->setting.language + 1));
    // The picture is made at the bitmap's own size. For an invisible button it stays null, and
    // only the plan's mode tells DrawBitButton so.
    const QSize size = t->image.Picture().size();
    QImage picture;
    if (d.mode == ButtonPicture::Library) {
        // PopPic gets both state colours and the off flag, while the plan's background already
        // holds just the colour of the current state.
        picture = PopPic(size.width(), size.height(), drawing::DrawingColor(static_cast<uint32_t>(e.BackColor[t->slot])),
                         drawing::DrawingColor(static_cast<uint32_t>(e.Param1[t->slot])), d.library, d.off,
                         host_.libraryPicture(d.library));
    } else if (d.mode == ButtonPicture::File) {
        const QImage loaded = LoadRunFolderPicture(host_.runFolder(), NumberedPictureName(d.file).toStdString());
        picture = PictureOrPlaceholder(size, loaded, host_.placeholderPicture());
    }
    DrawBitButton(t->image.Picture(), d, picture, t->image.CanvasFont);
    setTransparency(t->image, d.transparent, d.transparentKey);
    t->image.update();
}

// Reads the register afresh on each refresh, plans the item and draws it. The brush and key take
// the plan's background even when the plan failed.
void TOPDisplay::DropDownBoxRefresh()
{
    const auto t = CurrentTextTarget(*this, host_);
    if (!t)
        return;
    const screen_model::ScreenModel &model = host_.model();
    const screen_model::ElementTable &e = model.ElementTable;
    // An area past the 16 of the image reads as 0.
    const uint16_t value = host_.words().read(e.Flags[t->slot] & 0xFF, e.Address[t->slot]);
    const ChoiceDrawing d = DropDownPlan(e, t->slot, value, model.TextTable, t->setting,
                                         host_.languageMemo(t->setting.language + 1));
    t->image.BrushColor = d.background;
    setTransparency(t->image, d.transparent, d.background);
    // A drop-down box has no state picture, so a null image is handed over.
    DrawChoice(t->image.Picture(), d, QImage(), t->image.CanvasFont);
    t->image.update();
}

void TOPDisplay::MultiStateSwitchRefresh()
{
    const auto t = CurrentTextTarget(*this, host_);
    if (!t)
        return;
    const screen_model::ScreenModel &model = host_.model();
    const screen_model::ElementTable &e = model.ElementTable;
    const uint16_t value = host_.words().read(e.Flags[t->slot] & 0xFF, e.Address[t->slot]);
    // The plan settles state, caption and picture number together; a failed plan carries no
    // picture, so the file step below is skipped for it.
    const ChoiceDrawing d = MultiStatePlan(e, t->slot, value, model.TextTable, t->setting,
                                           host_.languageMemo(t->setting.language + 1));
    // Brush and transparency are set ahead of the picture load because the early return below
    // would otherwise leave those of the previous state.
    t->image.BrushColor = d.background;
    setTransparency(t->image, d.transparent, d.background);
    QImage picture;
    if (d.picture) {
        // A state picture that cannot be loaded ends the drawing here, without a caption.
        picture = LoadRunFolderPicture(host_.runFolder(), NumberedPictureName(*d.picture).toStdString());
        if (picture.isNull()) {
            t->image.update();
            return;
        }
    }
    DrawChoice(t->image.Picture(), d, picture, t->image.CanvasFont);
    t->image.update();
}

} // namespace orvex
