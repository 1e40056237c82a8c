/*
 * Speaks texts through a single engine kept in one process-wide state and made on first use.
 * SmartRead_Speak gets it from engine(), which calls the set factory or else
 * makeDesktopSpeechEngine, while SmartRead_GetVoiceDeviceNum reads the same state without making
 * anything. SmartRead_Close drops the engine, so the next text starts the search again. The state
 * has no lock, so these calls must not overlap.
 */
#include "outside/opsound/opsound.h"

#include <QLoggingCategory>
#include <QTextToSpeech>

#include <algorithm>

namespace outside {

namespace {

Q_LOGGING_CATEGORY(speechLog, "orvex.speech", QtWarningMsg)

// The speech service of the desktop comes first: it carries the voices and settings the user
// chose. Flite needs no service and is the fallback.
const QStringList kPreferredEngines = {QStringLiteral("speechd"), QStringLiteral("flite")};

class QtSpeechEngine final : public SpeechEngine {
public:
    explicit QtSpeechEngine(std::unique_ptr<QTextToSpeech> speech)
        : speech_(std::move(speech)), voices_(static_cast<int>(speech_->availableVoices().size()))
    {
    }
    int voiceCount() const override { return voices_; }
    void say(const QString &text, double volume) override
    {
        speech_->stop();
        speech_->setVolume(volume);
        speech_->say(text);
    }

private:
    // Must stay declared before voices_: members are initialised in this order, and voices_ is
    // counted through speech_.
    std::unique_ptr<QTextToSpeech> speech_;
    int voices_;
};

struct SpeechState {
    SpeechEngineFactory factory;
    SpeechDeviceCount devices;
    std::unique_ptr<SpeechEngine> engine;
    // Tells "not tried yet" from "tried and found none", as engine is null in both cases.
    bool made = false;
};

SpeechState &state()
{
    static SpeechState s;
    return s;
}

SpeechEngine *engine()
{
    SpeechState &s = state();
    if (!s.made) {
        // Set whatever the outcome, so a desktop without usable speech is searched once and not
        // again for every text until SmartRead_Close.
        s.made = true;
        s.engine = s.factory ? s.factory() : makeDesktopSpeechEngine();
    }
    return s.engine.get();
}

} // namespace

void setSpeechEngineFactory(SpeechEngineFactory factory, SpeechDeviceCount devices)
{
    SpeechState &s = state();
    s.factory = std::move(factory);
    // Tests s.factory because the argument has been moved from. An empty factory drops the count
    // as well, so engine and count come from the same source.
    s.devices = s.factory ? std::move(devices) : SpeechDeviceCount{};
}

std::unique_ptr<SpeechEngine> makeDesktopSpeechEngine()
{
    if (qEnvironmentVariable("ZEMLOR_SPEECH_ENGINE") == QStringLiteral("none"))
        return nullptr;
    QStringList engines = QTextToSpeech::availableEngines();
    // The rank is 0 for speechd, 1 for flite and 2 for others: "x", "flite", "speechd" becomes
    // "speechd", "flite", "x". Being stable, the sort leaves the others in Qt's order.
    std::stable_sort(engines.begin(), engines.end(), [](const QString &a, const QString &b) {
        const auto rank = [](const QString &name) {
            const auto at = kPreferredEngines.indexOf(name);
            return at < 0 ? kPreferredEngines.size() : at;
        };
        return rank(a) < rank(b);
    });
    for (const QString &name : engines) {
        // Loading an engine's plugin and its service is what costs; only the first usable one is.
        auto speech = std::make_unique<QTextToSpeech>(name);
        if (speech->state() == QTextToSpeech::Error || speech->availableVoices().isEmpty()) {
            qCInfo(speechLog).noquote() << "speech engine" << name << "not usable:" << speech->errorString();
            continue;
        }
        qCInfo(speechLog).noquote() << "speech engine" << name << "with" << speech->availableVoices().size() << "voices";
        return std::make_unique<QtSpeechEngine>(std::move(speech));
    }
    return nullptr;
}

int desktopSpeechEngineCount()
{
    if (qEnvironmentVariable("ZEMLOR_SPEECH_ENGINE") == QStringLiteral("none"))
        return 0;
    return static_cast<int>(QTextToSpeech::availableEngines().size());
}

int SmartRead_GetVoiceDeviceNum()
{
    const SpeechState &s = state();
    // After a failed try this gives 0, even where the device count before it was higher.
    if (s.made)
        return s.engine != nullptr ? std::max(0, s.engine->voiceCount()) : 0;
    const int devices = s.devices ? s.devices() : desktopSpeechEngineCount();
    return std::max(0, devices);
}

int SmartRead_Speak(const QString &text, int, int, int, int volume, int, int, int)
{
    SpeechEngine *e = engine();
    if (e == nullptr || e->voiceCount() <= 0 || text.isEmpty())
        return -1;
    // A volume of 45 gives 0.45 and 150 gives 1.0; dividing by 100.0 avoids an integer division.
    e->say(text, std::clamp(volume, 0, 100) / 100.0);
    return 0;
}

void SmartRead_Close()
{
    SpeechState &s = state();
    s.engine.reset();
    s.made = false;
}

} // namespace outside
