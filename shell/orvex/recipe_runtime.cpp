// The main window's recipe work: the extension settings after a load, RECIPE.bin, the recipe
// section of the 100 ms tick and system functions 31..35.
#include "shell/orvex/recipe_runtime.h"

#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "screen_runtime/refresh/read_scheme.h"
#include "screen_runtime/screen_window/display.h"
#include "shell/archive/member_lookup.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/send_path.h"
#include "shell/recipes/recipe_file.h"
#include "shell/registers/system_registers.h"
#include "shell/registers/whole_file.h"

#include <QFileInfo>

namespace orvex {

namespace {

constexpr int kDownloadFunction = 31;
constexpr int kUploadFunction = 32;
constexpr int kSaveFunction = 33;
constexpr int kPreviousFunction = 34;
constexpr int kNextFunction = 35;

// Goes through UTF-16 so that Chinese folder names do not depend on the local 8-bit encoding.
std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Sets one bit of the control word and keeps the rest, so a request already waiting is not lost: a
// control word of 2 with bit 1 becomes 3. Bit 1 asks for a download, bit 2 for an upload.
void requestTransfer(uint16_t bit)
{
    const uint16_t control = wordImage().read(registers::kInternalArea, registers::kRecipeControl);
    wordImage().write(registers::kInternalArea, registers::kRecipeControl, static_cast<uint16_t>(control | bit));
}

// The tick's view of the link and of the shown screen's read scheme.
class ShellTransferHost final : public recipes::TransferHost {
public:
    // The display may be null: an upload scheme then goes out without link-2 entries, and a
    // rebuild request does nothing.
    explicit ShellTransferHost(TOPDisplay *display) : display_(display) {}

    void send(std::span<const uint8_t> frame) override { SendFrame(frame); }

    void sendUploadScheme(std::span<const link_frames::SchemeEntry> link1) override
    {
        if (!linkConnected())
            return;
        // The upload's entries take the place of the screen's link-1 list; its link-2 list stays.
        screen_refresh::ReadScheme scheme;
        for (const link_frames::SchemeEntry &e : link1)
            scheme.ReadTabScheme(e.kind, e.area, e.first, e.count);
        if (display_ != nullptr) {
            // Link-2 entries go into the common scheme with 8 added to their area, so area 2 is
            // entered as 10.
            for (const screen_refresh::ReadSchemeEntry &e : display_->Pass().scheme.ReadSchemeList2())
                scheme.ReadTabScheme(e.IsBit, e.Area + 8, static_cast<uint16_t>(e.Address), e.Count);
        }
        const project::ProjectHeader &header = loadedProject().header;
        const screen_refresh::ScreenReport report{header.screenReportEnable, header.screenReportRegister};
        // One scheme can give several frames; they are sent in the order SchemeFrames returns
        // them.
        for (const auto &frame : screen_refresh::SchemeFrames(scheme, report, globals().CurrentScreen))
            SendFrame(frame);
    }

    void rebuildScreenScheme() override
    {
        // Sends nothing itself: it only marks the display's read scheme as pending.
        if (display_ != nullptr)
            display_->SetReadSchemePending(true);
    }

    // The orvex:: prefix is needed here and in the setter: the bare name would find this member
    // first and call itself without end.
    int32_t lastBlockEnd() const override { return orvex::lastBlockEnd(); }
    void setLastBlockEnd(int32_t end) override { orvex::setLastBlockEnd(end); }

private:
    TOPDisplay *display_;
};

} // namespace

// Looked up in the current load at each call, so fetch it again after a load rather than keeping
// the reference.
RecipeRuntime &recipeRuntime()
{
    return currentLoad().recipes;
}

// Clears the download and upload bits and leaves the others: a control word of 7 becomes 4.
void ResetRecipes()
{
    const uint16_t control = wordImage().read(registers::kInternalArea, registers::kRecipeControl);
    wordImage().write(registers::kInternalArea, registers::kRecipeControl, static_cast<uint16_t>(control & ~3u));
}

recipes::RecipeStore recipeStore()
{
    return recipes::RecipeStore(wordImage(), recipeRuntime().RecipeSettings);
}

QString recipeFilePath()
{
    return platform::programFolder() + QStringLiteral("RECIPE.bin");
}

// The order matters: the settings come first, then the recipe values of RECIPE.bin, and the
// download request last, so that the request is raised over the values just read. Stopping the
// timer first makes this run once for each start.
void TMainForm::ExtendSendDlyTimer()
{
    ExtendSendDly.stop();
    RecipeRuntime &runtime = recipeRuntime();
    const QString path = shell::FindMember(globals().runFolder, QStringLiteral("Extend.bin"));
    // A project without Extend.bin is no error: no event is added and the settings stay as the
    // load left them.
    if (!path.isEmpty()) {
        const registers::FileRead file = registers::readFileStart(fsPath(path), recipes::kExtendSize);
        const auto parsed = recipes::ParseExtendSettings(file.bytes);
        // A read error and content that does not parse are treated alike: the settings are not
        // touched and no frame is sent.
        if (file.error || !parsed) {
            addRecentEvent(uiText(QStringLiteral("Extend.bin 不完整，配方设定未读取"),
                                  QStringLiteral("Extend.bin is incomplete: recipe settings not read")));
        } else {
            runtime.RecipeSettings = parsed->recipe;
            if (globals().mode() == StartMode::Panel)
                SendFrame(link_frames::encode(parsed->frame));
        }
    }
    Read_FP_Register();
    if (runtime.RecipeSettings.downloadAfterLoad())
        requestTransfer(1);
}

// A missing RECIPE.bin returns without a word, since nothing need have been saved yet. A file that
// exists but cannot be read or loaded adds a recent event.
void TMainForm::Read_FP_Register()
{
    const QString path = recipeFilePath();
    if (!QFileInfo::exists(path))
        return;
    const registers::FileRead file = registers::readFileStart(fsPath(path), recipes::kRecipeFileBytes);
    if (file.error || !recipes::LoadRecipeFile(file.bytes, wordImage())) {
        addRecentEvent(QStringLiteral("RECIPE Loading Failed!"));
        return;
    }
    // The word image now holds new recipe values, so the transfers' note of the loaded recipe
    // gives way to the reload mark. It is set only after a complete load.
    recipeRuntime().transfers.LoadedRecipe = recipes::kForceReload;
}

// Reports both outcomes in a message box, unlike loading, which reports to the recent events. On
// failure the box adds the system's reason.
void TMainForm::Save_FP_Register()
{
    const std::vector<uint8_t> bytes = recipes::RecipeFileBytes(wordImage());
    if (const std::error_code error = registers::replaceFile(fsPath(recipeFilePath()), bytes)) {
        platform::showMessage(this, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("配方保存失败!"), QStringLiteral("RECIPE save failed!")) + QLatin1Char(' ')
                                  + QString::fromStdString(error.message()),
                              platform::MsgIcon::Error);
        return;
    }
    platform::showMessage(this, QStringLiteral("Orvex"),
                          uiText(QStringLiteral("配方保存成功!"), QStringLiteral("RECIPE saved successfully!")),
                          platform::MsgIcon::Information);
}

void TMainForm::RecipeTick()
{
    RecipeRuntime &runtime = recipeRuntime();
    // Built anew for each tick, so it works on the screen that is current now and keeps no display
    // pointer between ticks.
    ShellTransferHost host(CurrentDisplay());
    const auto role = globals().mode() == StartMode::Panel ? recipes::LinkRole::Panel : recipes::LinkRole::Other;
    runtime.transfers.Tick(wordImage(), runtime.RecipeSettings, role, host);
}

// With recipes off, every code is ignored. Download and upload just leave a request bit in the
// control word, and only if the settings allow that direction; the transfer itself is not done
// here.
void TMainForm::RecipeFunction(int code)
{
    const recipes::RecipeSettings &settings = recipeRuntime().RecipeSettings;
    if (!settings.recipesOn())
        return;
    recipes::RecipeStore store = recipeStore();
    switch (code) {
    case kDownloadFunction:
        if (settings.downloadAllowed != 0)
            requestTransfer(1);
        break;
    case kUploadFunction:
        if (settings.uploadAllowed != 0)
            requestTransfer(2);
        break;
    case kSaveFunction:
        // The file is written only when the store reports that it saved the current recipe;
        // otherwise there is no file write and no message.
        if (store.saveCurrent())
            Save_FP_Register();
        break;
    case kPreviousFunction:
        store.previous();
        break;
    case kNextFunction:
        store.next();
        break;
    default:
        break;
    }
}

} // namespace orvex
