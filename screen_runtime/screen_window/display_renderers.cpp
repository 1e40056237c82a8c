/*
 * Maps an element kind to the screen window method that draws it. The result is a pointer to a
 * member function without arguments, so the caller must first name the element in CurrentSlot and
 * CurrentImageName, as RenderSlot does through handOff. Kinds that look alike share a method, and
 * a kind without one yields null, which the caller has to test before the call.
 */
#include "screen_runtime/screen_window/display_renderers.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/screen_window/display.h"

namespace orvex {

// Kinds without a case have no renderer yet: their elements keep the empty element image.
Renderer RendererOf(int kind)
{
    switch (kind) {
    case screen_model::ekText:
        return &TOPDisplay::TextRefresh;
    case screen_model::ekRegister:
        return &TOPDisplay::RegisterRefresh;
    case screen_model::ekDText:
        return &TOPDisplay::DTextRefresh;
    case screen_model::ekChText:
        return &TOPDisplay::ChTextRefresh;
    // Both kinds get the same method. The kind is not passed on, so a shared renderer can tell
    // them apart only through the element of CurrentSlot.
    case screen_model::ekDate:
    case screen_model::ekTime:
        return &TOPDisplay::DateTimeRefresh;
    case screen_model::ekMonogram:
        return &TOPDisplay::MonogramRefresh;
    case screen_model::ekStaticText:
        return &TOPDisplay::StaticTextRefresh;
    case screen_model::ekVirgate:
        return &TOPDisplay::VirgateRefresh;
    case screen_model::ekTrackBar:
        return &TOPDisplay::TrackBarRefresh;
    case screen_model::ekDrawLED:
        return &TOPDisplay::DrawLEDRefresh;
    case screen_model::ekLamp:
        return &TOPDisplay::LampRefresh;
    case screen_model::ekFunKey:
        return &TOPDisplay::FunKeyRefresh;
    case screen_model::ekBitManipulation:
        return &TOPDisplay::BitManipulationRefresh;
    case screen_model::ekDropDownBox:
        return &TOPDisplay::DropDownBoxRefresh;
    case screen_model::ekMultiStateSwitch:
    // The view is drawn like the switch but is not among the kinds a press acts on.
    case screen_model::ekMultiStateView:
        return &TOPDisplay::MultiStateSwitchRefresh;
    case screen_model::ekMeter:
        return &TOPDisplay::MeterRefresh;
    case screen_model::ekHand:
        return &TOPDisplay::HandRefresh;
    case screen_model::ekFan:
        return &TOPDisplay::FanRefresh;
    case screen_model::ekBmp:
        return &TOPDisplay::BmpRefresh;
    case screen_model::ekFlowBlock:
        return &TOPDisplay::FlowBlockRefresh;
    // Six kinds share one renderer; a new one that joins them must be told apart inside
    // DrawPicture20Refresh.
    case screen_model::ekRectangle:
    case screen_model::ekSunkenBox:
    case screen_model::ekRaisedBox:
    case screen_model::ekGradientBox5:
    case screen_model::ekGradientBox6:
    case screen_model::ekConduit:
        return &TOPDisplay::DrawPicture20Refresh;
    case screen_model::ekScale:
    case screen_model::ekEllipse:
        return &TOPDisplay::DrawPicture25Refresh;
    case screen_model::ekGrid:
        return &TOPDisplay::GridRefresh;
    case screen_model::ekAlarmMessage:
        return &TOPDisplay::AlarmMessageRefresh;
    case screen_model::ekGallopLamp:
        return &TOPDisplay::GallopLamp;
    case screen_model::ekQRCode:
        return &TOPDisplay::QRCodeRefresh;
    case screen_model::ekLSTrend:
        return &TOPDisplay::LSTrendRefresh;
    case screen_model::ekSSTrend:
        return &TOPDisplay::SSTrendRefresh;
    case screen_model::ekXYTrend:
        return &TOPDisplay::XYTrendRefresh;
    default:
        // RenderSlot tests for this and draws nothing. A new kind stays blank until it has a case
        // here.
        return nullptr;
    }
}

} // namespace orvex
