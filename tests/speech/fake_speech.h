// A speech engine that keeps what it was asked to say, put behind the OPSound layer.
#pragma once

#include "outside/opsound/opsound.h"

#include <QString>

#include <memory>
#include <vector>

namespace fake_speech {

struct Spoken {
    QString text;
    double volume;
    bool operator==(const Spoken &) const = default;
};

struct Record {
    int voices = 1;
    int made = 0;        // engines made
    int released = 0;    // engines destroyed
    std::vector<Spoken> spoken;
};

inline Record &record()
{
    static Record r;
    return r;
}

class Engine final : public outside::SpeechEngine {
public:
    Engine() { ++record().made; }
    ~Engine() override { ++record().released; }
    int voiceCount() const override { return record().voices; }
    void say(const QString &text, double volume) override { record().spoken.push_back({text, volume}); }
};

// Fresh record, the fake in place of the desktop's engine, and no engine made yet.
inline void install(int voices)
{
    outside::SmartRead_Close();
    record() = Record{};
    record().voices = voices;
    outside::setSpeechEngineFactory([] { return std::make_unique<Engine>(); }, [] { return record().voices; });
}

inline void uninstall()
{
    outside::SmartRead_Close();
    outside::setSpeechEngineFactory({}, {});
}

} // namespace fake_speech
