// Stand-in for OPSound.dll, the speech library: the three calls Orvex makes, over a speech engine
// that is the desktop's text-to-speech (Qt TextToSpeech) unless a test puts its own in place.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace outside {

// What the three calls need of an engine. Voices are counted once, when the engine is made.
// Making one loads the desktop's speech service (megabytes and most of a second), so the layer
// makes it when the first text is spoken, not when the voice devices are counted at start.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual int voiceCount() const = 0;
    // Volume 0.0..1.0. A text that comes while another is spoken replaces it, so a burst of key
    // presses ends with the last key heard, not a queue of stale ones.
    virtual void say(const QString &text, double volume) = 0;
};

using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;
// How many devices could speak, found without making an engine.
using SpeechDeviceCount = std::function<int()>;

// The engine that the next first use makes, and the count the layer gives before one is made; an
// empty factory restores the desktop's engine and its count. An engine already made stays until
// SmartRead_Close.
void setSpeechEngineFactory(SpeechEngineFactory factory, SpeechDeviceCount devices);

// The desktop's engine: the first Qt speech engine that comes up ready with at least one voice,
// or none (0 voices). Setting ZEMLOR_SPEECH_ENGINE=none keeps the test runs from loading any.
std::unique_ptr<SpeechEngine> makeDesktopSpeechEngine();
// The desktop's speech engines that are installed, read from their plugins' descriptions without
// loading one; 0 with ZEMLOR_SPEECH_ENGINE=none.
int desktopSpeechEngineCount();

// Before the engine is made, the devices that could speak (0 when none, which the caller takes as
// speech off); once it is made, the number of its voices. Makes nothing.
int SmartRead_GetVoiceDeviceNum();
// Speaks the text with volume 0..100 (clamped); the other arguments are the caller's fixed
// choices of the library's voice, rate and flags and change nothing here. The first text after
// start or a close makes the engine. 0 when the text went to the engine, -1 when there is none,
// it has no voice or the text is empty.
int SmartRead_Speak(const QString &text, int voice, int rate, int pitch, int volume, int flags, int device, int reserved);
// Releases the engine; a later text makes a new one.
void SmartRead_Close();

} // namespace outside
