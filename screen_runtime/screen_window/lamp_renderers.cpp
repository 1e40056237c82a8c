// Renderers of the bit lamp and the function key.
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/canvas_font.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/picture_sources.h"
#include "screen_runtime/screen_window/switch_drawing.h"
#include "screen_runtime/screen_window/text_target.h"

namespace orvex {

// Plans the current slot's lamp from its control's Tag, then either stretches a picture over the
// image or draws the shape.
void TOPDisplay::LampRefresh()
{
    const screen_model::ScreenModel &model = host_.model();
    TTntImage *image = ElementImage(model.CurrentSlot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(model.CurrentSlot);
    const LampDrawing d = LampPlan(model.ElementTable, s, controls_[s].Tag, host_.header());
    if (d.shape == LampShape::Picture) {
        // A picture that cannot be loaded leaves the lamp as it was.
        const QImage picture =
            LoadRunFolderPicture(host_.runFolder(), NumberedPictureName(d.picture).toStdString());
        if (picture.isNull())
            return;
        StretchPicture(image->Picture(), picture);
        // White becomes the see-through colour only for picture lamps; the other shapes leave both
        // settings as they are.
        image->Transparent = true;
        image->TransparentColor = Qt::white;
    } else {
        // Only the text lamp needs a real font; the other shapes pass this default one along.
        QFont font;
        if (d.shape == LampShape::Text)
            font = ElementCanvasFont(host_.header(), host_.projectLanguage(), host_.fontNames(), d.fontIndex);
        DrawLamp(image->Picture(), d, font);
    }
    image->update();
}

// Draws the function key of the current text target, and does nothing when there is no target.
void TOPDisplay::FunKeyRefresh()
{
    const auto t = CurrentTextTarget(*this, host_);
    if (!t)
        return;
    const FunKeyDrawing d = FunKeyPlan(host_.model().ElementTable, t->slot, t->setting,
                                       host_.languageMemo(t->setting.language + 1));
    // Stays null when the plan names no picture. Unlike the lamp, a key whose file fails to load
    // is still drawn, with the host's placeholder handed in as the substitute.
    QImage picture;
    if (d.picture) {
        const QImage loaded = LoadRunFolderPicture(host_.runFolder(), NumberedPictureName(*d.picture).toStdString());
        picture = PictureOrPlaceholder(t->image.Picture().size(), loaded, host_.placeholderPicture());
    }
    DrawFunKey(t->image.Picture(), d, picture, t->image.CanvasFont);
    // When the text look-up failed, the background is still painted and shown, but the image keeps
    // the transparency settings it had before.
    if (!d.base.failed) {
        t->image.Transparent = d.base.transparent;
        t->image.TransparentColor = d.base.transparentKey;
    }
    t->image.update();
}

} // namespace orvex
