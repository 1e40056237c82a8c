// Renderers of the pictorial elements: the picture by value, the flow animation, the drawn shapes
// and the pipe elbow, the scale and the ellipse, and the grid. Each plans its element with the
// gauges library, paints the plan and moves or hides the image as its registers say.
#include "platform/interface_language.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/gauges/pipe_elbow.h"
#include "screen_runtime/gauges/shape_plans.h"
#include "screen_runtime/gauges/step_painting.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/picture_sources.h"
#include "screen_runtime/screen_window/switch_drawing.h"

#include <QPainter>

namespace orvex {

namespace {

// Paints straight into the image's own picture, then takes the see-through colour from the plan. A
// plan without a key turns Transparent off and leaves the old TransparentColor in place. Callers
// that need another key must therefore set it after this call.
void paintOn(TTntImage &image, const gauges::StepPlan &plan)
{
    gauges::PaintPlan(image.Picture(), plan);
    image.Transparent = plan.transparentKey.has_value();
    if (plan.transparentKey)
        image.TransparentColor = ColorOfProject(*plan.transparentKey);
    image.update();
}

// Visibility is optional in a placement: when it is empty, the image stays shown or hidden as it
// was.
void place(TTntImage &image, const gauges::Placement &p)
{
    if (image.pos() != QPoint(p.left, p.top))
        image.move(p.left, p.top);
    if (p.visible)
        image.setVisible(*p.visible);
}

// The picture as the element shows it: stretched over the element, or at its own size with the
// rest of the element see-through, whatever the key colour is.
QImage shownPicture(QSize size, const QImage &loaded, bool stretch)
{
    // A null picture leaves a plain white image here, as no placeholder is handed on;
    // loadShownPicture has already put the placeholder in its stead.
    if (stretch)
        return PictureOrPlaceholder(size, loaded, {});
    // At least 1 x 1, because a QPainter cannot paint on an image without pixels. A picture larger
    // than the element is cut at the right and bottom.
    QImage shown(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    painter.drawImage(QPoint(0, 0), loaded);
    return shown;
}

} // namespace

void TOPDisplay::BmpRefresh()
{
    // The refresh methods take their element from the model's CurrentSlot, so it must be set
    // before they are called. A slot without an image is passed over.
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::ElementTable &e = host_.model().ElementTable;
    const std::vector<int> pictures = gauges::PictureList(e, s);
    // Without a picture list the element keeps its empty image.
    if (const auto index = gauges::PictureIndex(host_.words().read(e.Style[s] >> 4, e.Address[s]), pictures.size())) {
        const int number = pictures[*index];
        const QSize size = image->Picture().size();
        const bool stretched = (e.Flags[s] & 2) != 0;
        // A number that failed to load before is looked up as the placeholder, so its file is not
        // opened again at each refresh while that placeholder is kept. Once it has been dropped,
        // the miss below hands on the real number and the file is tried again.
        const int source = unloadablePictures_.contains(number) ? kPlaceholderSource : number;
        std::optional<QImage> shown = shownPictures_.find({source, size, stretched});
        if (!shown)
            shown = loadShownPicture(slot, number, size, stretched);
        image->Picture() = *shown;
        image->Transparent = (e.Flags[s] & 1) != 0;
        image->TransparentColor = ColorOfProject(static_cast<uint32_t>(e.BackColor[s]));
        image->update();
    }
    place(*image, gauges::PlacePicture(e, s, host_.words(), host_.bits()));
}

// Makes the picture for a cache miss: reads the file, falls back to the placeholder, brings it to
// the element's size and offers it to the cache. The result is returned even when the cache
// refuses it.
QImage TOPDisplay::loadShownPicture(int slot, int number, QSize size, bool stretched)
{
    QSize tooLarge;
    QImage loaded = LoadRunFolderPicture(host_.runFolder(), NumberedPictureName(number).toStdString(), &tooLarge);
    const auto s = static_cast<size_t>(slot);
    // Reported once for each element, not for each picture, so a value that counts through several
    // large pictures does not fill the event list.
    if (tooLarge.isValid() && !pictureTooLargeReported_.test(s)) {
        pictureTooLargeReported_.set(s);
        // The arg() calls fill the place markers by number, not by their position in the sentence;
        // the English text names %3 before %2, so the calls must stay in this order.
        host_.recentEvent(platform::zhEn(interfaceLanguage(host_), "画面 %1: 第 %2 号元素的图片 %3 (%4 x %5) 太大, 不予显示",
                                         "Screen %1: the picture %3 (%4 x %5) of element %2 is too large to show")
                              .arg(tag_)
                              .arg(slot)
                              .arg(NumberedPictureName(number))
                              .arg(tooLarge.width())
                              .arg(tooLarge.height()));
    }
    ShownPictureKey key{number, size, stretched};
    if (loaded.isNull()) {
        // Every picture that cannot be loaded shows the same placeholder: one entry for all.
        unloadablePictures_.insert(number);
        key.source = kPlaceholderSource;
        // Another missing number may already have made the placeholder at this size and stretch
        // mode, in which case nothing is painted or kept again.
        if (auto placeholder = shownPictures_.find(key))
            return *placeholder;
        loaded = host_.placeholderPicture();
    }
    QImage shown = shownPicture(size, loaded, stretched);
    // Both other results mean that some picture will have to be read again later, so they share
    // one message, given once. With the default budget, four 4096 x 4096 pictures of 4 bytes a
    // pixel fill the cache exactly, and a fifth gives OthersDropped.
    if (shownPictures_.keep(key, shown) != PictureCache::Kept::Kept && !picturesDroppedReported_) {
        picturesDroppedReported_ = true;
        host_.recentEvent(platform::zhEn(interfaceLanguage(host_),
                                         "画面 %1: 图片元素的图片太多, 不能全部保留, 换图时重新读取",
                                         "Screen %1: its picture elements show more pictures than can be kept; "
                                         "they are read again when they change")
                              .arg(tag_));
    }
    return shown;
}

void TOPDisplay::FlowBlockRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const QImage &picture = image->Picture();
    // The plan depends on the control's Tag as well as on the element table. There is no place()
    // call, so this refresh neither moves nor hides the element.
    paintOn(*image, gauges::PlanFlow(host_.model().ElementTable, s, picture.width(), picture.height(),
                                     controls_[s].Tag));
}

void TOPDisplay::DrawPicture20Refresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::ElementTable &e = host_.model().ElementTable;
    QImage &picture = image->Picture();
    paintOn(*image, gauges::PlanShape(e, s, picture.width(), picture.height()));
    // The tie-in is worked into the pixels that the plan has just painted, so it has to come after
    // paintOn(). The white key must also be set afterwards, as paintOn() would replace it with the
    // plan's own key or switch transparency off.
    if (e.Kind[s] == screen_model::ekConduit) {
        gauges::ConduitTieInSculpt(picture, e.AreaFormat[s], static_cast<uint32_t>(e.ForeColor[s]),
                                   static_cast<uint32_t>(e.BackColor[s]));
        image->Transparent = true;
        image->TransparentColor = Qt::white;
    }
    place(*image, gauges::PlaceShape(e, s, host_.words(), host_.bits()));
}

void TOPDisplay::DrawPicture25Refresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::ElementTable &e = host_.model().ElementTable;
    const QImage &picture = image->Picture();
    // A scale is only painted; the ellipse below also follows its registers for position and
    // visibility.
    if (e.Kind[s] == screen_model::ekScale) {
        paintOn(*image, gauges::PlanScale(e, s, picture.width(), picture.height()));
        return;
    }
    paintOn(*image, gauges::PlanEllipse(e, s, picture.width(), picture.height()));
    place(*image, gauges::PlaceShape(e, s, host_.words(), host_.bits()));
}

void TOPDisplay::GridRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const QImage &picture = image->Picture();
    paintOn(*image, gauges::PlanGrid(host_.model().ElementTable, static_cast<size_t>(slot), picture.width(),
                                     picture.height()));
}

} // namespace orvex
