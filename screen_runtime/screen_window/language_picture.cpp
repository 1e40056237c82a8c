// Renderer of the language picture: the band of the current project language from its picture.
#include "screen_model/screen_model.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/picture_sources.h"

namespace orvex {

void TOPDisplay::StaticTextRefresh()
{
    const screen_model::ScreenModel &model = host_.model();
    TTntImage *image = ElementImage(model.CurrentSlot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(model.CurrentSlot);
    const screen_model::ElementTable &e = model.ElementTable;
    const QString name = LanguagePictureName(host_.currentScreen(), e.Param4[s]);
    // A missing or unreadable picture leaves the image as it was.
    const QImage picture = LoadRunFolderPicture(host_.runFolder(), name.toStdString());
    if (picture.isNull())
        return;
    CopyLanguageBand(image->Picture(), picture, host_.projectLanguage());
    image->Transparent = e.Param5[s] == 0;
    image->TransparentColor = drawing::DrawingColor(static_cast<uint32_t>(e.BackColor[s]));
    image->update();
}

} // namespace orvex
