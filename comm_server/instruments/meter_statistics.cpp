#include "comm_server/instruments/meter_statistics.h"

#include "comm_server/instruments/meter_numbers.h"
#include "comm_server/instruments/meter_outputs.h"
#include "comm_server/instruments/register_text.h"

#include <algorithm>
#include <cmath>

namespace merlo {

namespace {

// Rounded half to even, as the statistics have always rounded, and held inside the 32-bit range
// so that no reading can make the conversion overflow.
int64_t rounded(double value)
{
    constexpr double kLimit = 2147483647.0;
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::nearbyint(std::clamp(value, -kLimit, kLimit)));
}

uint16_t asWord(int64_t value)
{
    return static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF);
}

// A capability figure is the nearest integer (halves to even) of a number that may lie far outside
// 32 bits (a mean 0.5 % off a nominal of 1e-6 against limits of 5 gives -3.3e10); what the word
// keeps is its low 16 bits. The remainders stay exact in double for any size, so nothing is
// clamped first, which would leave the same constant for every such reading.
double nearestWhole(double value)
{
    return std::isfinite(value) ? std::nearbyint(value) : 0;
}

uint16_t lowWord(double whole)
{
    return asWord(static_cast<int64_t>(std::fmod(whole, 65536.0)));
}

struct Histogram {
    int base;
    int top;
    int samples;
};

std::optional<Histogram> histogramOf(int type)
{
    switch (type) {
    case 1: return Histogram{400, 80, 352};
    case 2: return Histogram{1400, 600, 1211};
    case 3: return Histogram{2400, 600, 2211};
    default: return std::nullopt;
    }
}

// The bin of a resistance by its prefix, in tens of the prefix's unit above the kilo range.
int64_t resistanceBin(char suffix, int64_t n)
{
    switch (suffix) {
    case 'K': return n / 10;
    case 'M': return n / 10 + 100;
    case 'G': return n <= 99 ? n + 200 : (n - 100) / 10 + 300;
    case 'T': return n / 10 + 390;
    default: return 0;
    }
}

// Fine bins step by 0.5 %: k is 0 up to 0.5 %, then 2 more for every further 0.5 %, 46 past 11.5 %.
int fineStep(int64_t f)
{
    if (f <= 5)
        return 0;
    if (f > 115)
        return 46;
    return static_cast<int>(2 * ((f - 1) / 5));
}

} // namespace

std::optional<CapabilityFigures> capabilityFigures(double mean, double nominal, double lower, double upper)
{
    const double d = nominal - mean;
    const double middle = (upper + lower) / 2;
    const double width = upper - lower;
    if (width == 0 || d == 0)
        return std::nullopt;
    const double accuracy = nearestWhole((mean - middle) * 2 / width * 100);
    const double precision = nearestWhole(width / (6 * d) * 100);
    double capability = nearestWhole(std::min((upper - mean) / (3 * d) * 100, (mean - lower) / (3 * d) * 100));
    // The remainders truncate and keep the sign of the value: -30 becomes 70.
    if (capability > 260)
        capability = std::fmod(capability, 60.0) + 200;
    else if (capability < 100)
        capability = std::fmod(capability, 100.0) + 100;
    return CapabilityFigures{lowWord(accuracy), lowWord(precision), lowWord(capability)};
}

void MeterStatistics::ClearMeterStatistics()
{
    const auto zero = [this](int first, int last) {
        for (int address = first; address <= last; ++address)
            words_.write(kMeterArea, address, 0);
    };
    zero(210, 700);
    zero(1210, 1999);
    zero(2210, 2999);
    zero(3210, 3999);
}

bool MeterStatistics::AddHistogramSample(int type, double value)
{
    const auto histogram = histogramOf(type);
    if (!histogram)
        return false;
    int64_t c = rounded(value * 10000);
    // Below the first bin would count into the words before the histogram.
    if (c < 0 || c > histogram->top + 50)
        return false;
    c = std::min<int64_t>(c, histogram->top);
    const int address = histogram->base + static_cast<int>(c);
    words_.write(kMeterArea, address, static_cast<uint16_t>(words_.read(kMeterArea, address) + 1));
    words_.write(kMeterArea, histogram->samples, static_cast<uint16_t>(words_.read(kMeterArea, histogram->samples) + 1));
    out_.broadcastWords(1, address);
    return true;
}

void MeterStatistics::addCounter(int address)
{
    words_.write32(kMeterArea, address, words_.read32(kMeterArea, address) + 1);
}

void MeterStatistics::AddDeviationBin(int kind, double nominal, double value)
{
    if (kind != 1 && kind != 3)
        return;
    const double d = std::fabs(value - nominal);
    const bool below = value < nominal;
    // The deviation is relative to the nominal's size: a negative nominal cannot turn it below 0.
    const double scale = std::fabs(nominal);
    if (kind == 1) {
        const int64_t e = std::min<int64_t>(scale == 0 ? 5 : rounded(d * 100 / scale), 35);
        addCounter(below ? 280 - 2 * static_cast<int>(e) : 280 + 2 * static_cast<int>(e));
    }
    const int64_t f = scale == 0 ? 50 : rounded(d * 1000 / scale);
    const int k = fineStep(f);
    const int base = kind == 1 ? 546 : 646;
    const int bin = below ? base - k : base + 2 + k;
    addCounter(bin);
    out_.broadcastWords(2, bin);
}

bool MeterStatistics::AddResistanceHistogram(std::string_view text)
{
    if (text.size() < 2)
        return false;
    const auto number = readNumber(text.substr(0, text.size() - 1));
    if (!number)
        return false;
    const int64_t a = resistanceBin(text.back(), rounded(*number));
    if (a < 0 || a >= 401)
        return false;
    const int address = 3400 + static_cast<int>(a);
    words_.write(kMeterArea, address, static_cast<uint16_t>(words_.read(kMeterArea, address) + 1));
    words_.write(kMeterArea, 3211, static_cast<uint16_t>(words_.read(kMeterArea, 3211) + 1));
    out_.broadcastWords(1, address);
    return true;
}

} // namespace merlo
