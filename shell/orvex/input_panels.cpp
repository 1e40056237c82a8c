#include "shell/orvex/input_panels.h"

#include "screen_model/screen_model.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"

namespace orvex {

namespace {

class ShellKeypadSite final : public KeypadSite {
public:
    screen_model::ScreenModel &model() override { return screen_model::OrvexScreenModel(); }
    registers::WordImage &words() override { return wordImage(); }
    shell::LinkProtocols protocols() override
    {
        const project::ProjectHeader &header = loadedProject().header;
        return {header.link1.protocol, header.link2.protocol};
    }
    bool chineseUI() override { return globals().chineseUI; }
    void speak(const QString &text) override
    {
        if (forms().MainForm != nullptr)
            forms().MainForm->Out_Speak(text);
    }
};

} // namespace

KeypadSite &shellKeypadSite()
{
    static ShellKeypadSite site;
    return site;
}

} // namespace orvex
