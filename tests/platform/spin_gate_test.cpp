// The gate that tells the two ends of a download whether asking a socket again pays: it learns
// from how its own waits ended, never asks with too few processors, and opens again once waits
// pay.
#include "platform/spin_gate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::SpinGate;

// How many of the next n chances the gate takes, each wait ending as answered says.
int opened(SpinGate &gate, int n, bool answered)
{
    int taken = 0;
    for (int i = 0; i < n; ++i) {
        if (gate.open()) {
            ++taken;
            gate.ended(answered);
        }
    }
    return taken;
}

TEST(SpinGate, TooFewProcessorsNeverAskAgain)
{
    for (const int processors : {0, 1, SpinGate::kProcessorsNeeded - 1}) {
        SpinGate gate(processors);
        EXPECT_EQ(opened(gate, 1000, true), 0) << processors << " processors";
    }
}

TEST(SpinGate, WaitsThatPayKeepItOpenAndOnesThatRunOutCloseIt)
{
    SpinGate gate(SpinGate::kProcessorsNeeded);
    EXPECT_EQ(opened(gate, 100, true), 100) << "every wait answered: the gate stays open";
    // Full credit: two misses in a row spend it all.
    EXPECT_EQ(opened(gate, 2, false), 2);
    EXPECT_FALSE(gate.open()) << "the misses closed it";
    // Closed, it still tries one wait in kProbeEvery; while those run out it stays closed.
    EXPECT_EQ(opened(gate, 10 * static_cast<int>(SpinGate::kProbeEvery), false), 10) << "one probe a round";
}

TEST(SpinGate, AnsweredProbeOpensItAgain)
{
    SpinGate gate(8);
    EXPECT_EQ(opened(gate, 1, false), 1);
    ASSERT_FALSE(gate.open());
    // Until the probe nothing is tried; the probe is answered, and the gate asks again at every
    // chance from then on.
    EXPECT_EQ(opened(gate, static_cast<int>(SpinGate::kProbeEvery) - 2, true), 0);
    EXPECT_EQ(opened(gate, 1, true), 1);
    EXPECT_EQ(opened(gate, 50, true), 50);
}

// A gate made with a probe time also tries once its last try is that old, however few chances
// came in between: a server whose client's turns are a round of others apart probes each few
// turns and not each 32nd.
TEST(SpinGate, WithAProbeTimeAClosedGateTriesOnceItsLastTryIsThatOld)
{
    using std::chrono::milliseconds;
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    SpinGate gate(SpinGate::kProcessorsNeeded, milliseconds(2));
    ASSERT_TRUE(gate.open(start));
    gate.ended(false);
    EXPECT_FALSE(gate.open(start + milliseconds(1))) << "closed, and its last try is recent";
    EXPECT_TRUE(gate.open(start + milliseconds(2))) << "closed, and its last try is old enough";
    gate.ended(false);
    EXPECT_FALSE(gate.open(start + milliseconds(3))) << "the probe ran out: closed again, from the probe on";
    EXPECT_TRUE(gate.open(start + milliseconds(4)));
    gate.ended(true);
    EXPECT_TRUE(gate.open(start + milliseconds(4))) << "an answered probe opens it";

    SpinGate few(SpinGate::kProcessorsNeeded - 1, milliseconds(2));
    EXPECT_FALSE(few.open(start + std::chrono::hours(1))) << "too few processors: never";
}

} // namespace
