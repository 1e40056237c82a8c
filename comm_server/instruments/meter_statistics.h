// The statistics of the instrument readings in word area 1: histograms, deviation bins and the
// capability figures of AUX1. Main thread only.
#pragma once

#include "shell/registers/register_images.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace merlo {

class MeterOutputs;

struct CapabilityFigures {
    uint16_t accuracy;     // word 356
    uint16_t precision;    // word 357
    uint16_t capability;   // word 358
};

// From the mean of the primary values, the nominal and the tolerance limits; nothing when the
// limits are equal or the mean equals the nominal, where the figures have no value.
std::optional<CapabilityFigures> capabilityFigures(double mean, double nominal, double lower, double upper);

class MeterStatistics {
public:
    MeterStatistics(registers::WordImage &words, MeterOutputs &out) : words_(words), out_(out) {}

    void ClearMeterStatistics();
    // Type 1 .. 3 for AUX1 .. AUX3: true when the value was counted.
    bool AddHistogramSample(int type, double value);
    // Kind 1 (AUX1) or 3 (AUX3, AUX6).
    void AddDeviationBin(int kind, double nominal, double value);
    // A resistance as FormatLargePrefix writes it ("1.500G"): true when counted.
    bool AddResistanceHistogram(std::string_view text);

private:
    void addCounter(int address);

    registers::WordImage &words_;
    MeterOutputs &out_;
};

} // namespace merlo
