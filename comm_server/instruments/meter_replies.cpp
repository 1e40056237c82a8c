// What the pollers make of each reply, by the step whose command it answers.
#include "comm_server/instruments/meter_poller.h"

#include "comm_server/instruments/meter_statistics.h"
#include "comm_server/instruments/register_text.h"
#include "comm_server/server_core/server_context.h"

#include <numeric>

namespace merlo {

namespace {

struct Pair {
    std::string first;
    std::string second;
};

// Only the first comma splits, so the second half can be split again: "1,2,3" gives "1" and "2,3",
// then "2" and "3". Without a comma the whole text is the first half and the second is empty.
Pair splitAtComma(const std::string &text)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return {text, {}};
    return {text.substr(0, comma), text.substr(comma + 1)};
}

std::string withoutLeadingBlanks(const std::string &text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string orEmpty(const std::optional<std::string> &text)
{
    return text.value_or(std::string());
}

// Below 1000 the number and the unit, else thousands of it.
std::string withThousands(int value, const char *unit, const char *thousands)
{
    // The division drops the remainder: 120 gives 120Hz, 20000 gives 20KHz and 2500 gives 2KHz.
    if (value < 1000)
        return std::to_string(value) + unit;
    return std::to_string(value / 1000) + thousands;
}

// Puts back the trailing zeros that splitting a number drops; longer texts stay as they are.
std::string padTo(std::string digits, std::size_t size)
{
    if (digits.size() < size)
        digits.append(size - digits.size(), '0');
    return digits;
}

// The exponent picks the unit, as the value is 0.digits x 10^exponent. 0.05 has digits 5 and
// exponent -1 and gives 50mV; 0.3 has exponent 0 and gives 0.30000V; 1 has exponent 1 and gives
// 1.000V. Zero has no digits and gives 0.00000V. Other magnitudes give an empty text.
std::string levelText(const Decimal &level)
{
    switch (level.exponent) {
    case -1: return padTo(level.digits, 2) + "mV";
    case 0: return "0." + padTo(level.digits, 5) + "V";
    case 1: {
        const std::string d = padTo(level.digits, 4);
        return d.substr(0, 1) + "." + d.substr(1) + "V";
    }
    default: return {};
    }
}

double meanOf(const std::deque<double> &history)
{
    // Avoids dividing by zero before the first reading.
    if (history.empty())
        return 0;
    return std::accumulate(history.begin(), history.end(), 0.0) / static_cast<double>(history.size());
}

} // namespace

// The cases follow the positions in the query table. True means the reply was taken, and
// handleReply then marks the step as done; false makes the cycle ask for it again. A queued client
// command arrives here as step 3.
bool MeterPoller::handleTh2817a(int sent, const std::string &payload)
{
    switch (sent) {
    case 0:
    case 1:
    case 2:
    case 3: return settingEchoed();
    case 4: return compareMode(payload);
    case 5:
    case 6:
    case 7: return tolerance(sent - 4, payload);
    case 8: return limits(payload);
    case 9: return nominalReply(payload);
    case 10:
        putText(100, payload, 6);
        broadcast(6, 100);
        return true;
    case 11: return frequency(payload);
    case 12: return level(payload);
    case 13: return rangeAuto(payload);
    case 14: return range(payload);
    case 15: return aperture(payload);
    case 16:
    case 17: return meterReading(payload);
    default: return false;
    }
}

// Offset 8 holds 0 for PTOL and 1 for any other mode; tolerance picks its number form by it.
bool MeterPoller::compareMode(const std::string &payload)
{
    putWord(8, payload == "PTOL" ? 0 : 1);
    broadcast(1, 8);
    return true;
}

// Steps 5 .. 7 are bins 1 .. 3, with fields at 10, 30 and 50. The reply names the lower limit
// first, but the upper one is stored first: for bin 2 the upper goes to 30 and the lower to 40.
// The 18 words sent from the field's start take in both.
bool MeterPoller::tolerance(int bin, const std::string &payload)
{
    const auto [a, b] = splitAtComma(payload);
    if (aux_ == 0) {
        // AUX1 keeps the numbers as its limits; a reply that does not carry two is not taken.
        const auto lower = readNumber(a);
        const auto upper = readNumber(b);
        if (!lower || !upper)
            return false;
        // Each bin overwrites the same two limits, so after a full cycle those of bin 3 stand.
        lower_ = *lower;
        upper_ = *upper;
    }
    const bool percent = context_.words.read(kMeterArea, info_.base + 8) == 0;
    const auto form = [percent](const std::string &value) {
        return orEmpty(percent ? FormatSignificant(value, 6) : FormatSmallPrefix(value, 5));
    };
    const int field = 10 + 20 * (bin - 1);
    putText(field, form(b), 8);
    putText(field + 10, form(a), 8);
    broadcast(18, field);
    return true;
}

bool MeterPoller::limits(const std::string &payload)
{
    const auto [a, b] = splitAtComma(payload);
    putText(70, orEmpty(FormatSignificant(a, 8)), 8);
    putText(80, orEmpty(FormatSignificant(b, 8)), 8);
    broadcast(18, 70);
    return true;
}

// The number is kept besides the text because the deviation bins and the capability figures are
// reckoned from it. A reply that is no number leaves the old nominal in place.
bool MeterPoller::nominalReply(const std::string &payload)
{
    const auto value = readNumber(payload);
    if (!value)
        return false;
    nominal_ = *value;
    putText(90, orEmpty(FormatSmallPrefix(payload, 7)), 10);
    broadcast(10, 90);
    return true;
}

bool MeterPoller::frequency(const std::string &payload)
{
    putText(110, withThousands(readInteger(payload).value_or(50), "Hz", "KHz"), 6);
    broadcast(6, 110);
    return true;
}

bool MeterPoller::level(const std::string &payload)
{
    putText(120, levelText(SplitDecimal(payload).value_or(Decimal{})), 6);
    broadcast(6, 120);
    return true;
}

bool MeterPoller::rangeAuto(const std::string &payload)
{
    putWord(9, static_cast<uint16_t>(readInteger(payload).value_or(0)));
    broadcast(1, 9);
    return true;
}

// Relies on offset 9, which the step before has stored. Without automatic range 10000 is shown as
// 10K, and a reply that is no whole number as 10.
bool MeterPoller::range(const std::string &payload)
{
    const bool automatic = context_.words.read(kMeterArea, info_.base + 9) == 1;
    putText(130, automatic ? std::string("AUTO") : withThousands(readInteger(payload).value_or(10), "", "K"), 4);
    broadcast(4, 130);
    return true;
}

bool MeterPoller::aperture(const std::string &payload)
{
    const auto [a, b] = splitAtComma(payload);
    putText(140, a, 6);
    putText(150, withoutLeadingBlanks(b), 6);
    broadcast(16, 140);
    return true;
}

// All checks come before the first register is written, so a refused reading changes no field,
// mean or counter. AUX1 .. AUX3 need both numbers because the second feeds their histogram; the
// other meters need only the first. The reading joins the histories before the means are formed,
// so they include it.
bool MeterPoller::meterReading(const std::string &payload)
{
    const auto [primaryText, rest] = splitAtComma(payload);
    const auto [secondaryText, binText] = splitAtComma(rest);
    const auto primary = readNumber(primaryText);
    const auto secondary = readNumber(secondaryText);
    const bool histogram = aux_ <= 2;
    if (!primary || (histogram && !secondary))
        return false;
    if (histogram && !statistics_.AddHistogramSample(aux_ + 1, *secondary))
        return false;
    putText(160, orEmpty(formatSmallPrefix(*primary, 7)) + "F", 10);
    putText(170, orEmpty(FormatSignificant(secondaryText, 7)), 10);
    putWord(180, static_cast<uint16_t>(readInteger(binText).value_or(0)));
    remember(primaries_, *primary, 30);
    if (secondary)
        remember(secondaries_, *secondary, 50);
    if (aux_ == 0)
        putText(190, orEmpty(formatSmallPrefix(meanOf(primaries_), 7)) + "F", 10);
    // AUX1 has its own deviation bins; AUX3 and AUX6 share the second set.
    if (aux_ == 0)
        statistics_.AddDeviationBin(1, nominal_, *primary);
    else if (aux_ == 2 || aux_ == 5)
        statistics_.AddDeviationBin(3, nominal_, *primary);
    if (aux_ == 0)
        meanTexts();
    else if (histogram)
        putText(200, formatSignificant(meanOf(secondaries_), 7), 10);
    // The counter must be raised before the broadcast that carries it. AUX1 sends 160 .. 359,
    // which takes in its counter at 355 and the figures at 356 .. 358; the others send 160 .. 215
    // with the counter at 210.
    if (aux_ == 0) {
        increment(355);
        broadcast(200, 160);
    } else {
        increment(210);
        broadcast(56, 160);
    }
    return true;
}

void MeterPoller::meanTexts()
{
    // Before the first tolerance reply, or with a mean on the nominal, the figures have no value:
    // they keep what they held and the reading is counted all the same.
    if (const auto figures = capabilityFigures(meanOf(primaries_), nominal_, lower_, upper_)) {
        putWord(356, figures->accuracy);
        putWord(357, figures->precision);
        putWord(358, figures->capability);
    }
    putText(200, formatSignificant(meanOf(secondaries_), 7), 10);
}

// Works like handleTh2817a for the other table. Steps 4 and 5, and likewise 6 and 7, ask the same
// query and fill the same field, yet each has its own bit to set.
bool MeterPoller::handleAt682(int sent, const std::string &payload)
{
    switch (sent) {
    case 0:
    case 1:
    case 2:
    case 3: return settingEchoed();
    case 4:
    case 5: return resistance(payload);
    case 6:
    case 7:
        putText(120, payload, 6);
        broadcast(6, 120);
        return true;
    case 8:
        putWord(9, payload == "on" ? 1 : 0);
        broadcast(1, 9);
        return true;
    case 9: return resistanceRange(payload);
    case 10:
        putText(140, payload, 6);
        broadcast(6, 140);
        return true;
    case 11:
        putText(150, payload, 10);
        broadcast(10, 150);
        return true;
    case 12: return resistanceReading(payload);
    default: return false;
    }
}

// A payload that cannot be formatted gives an empty text and still counts as answered.
bool MeterPoller::resistance(const std::string &payload)
{
    putText(80, orEmpty(FormatLargePrefix(payload, 6)), 8);
    broadcast(8, 80);
    return true;
}

bool MeterPoller::resistanceRange(const std::string &payload)
{
    const bool automatic = context_.words.read(kMeterArea, info_.base + 9) == 1;
    putText(130, automatic ? std::string("auto") : payload, 6);
    broadcast(6, 130);
    return true;
}

// The formatted text itself goes to the histogram, so it has to be made first. Without a readable
// number, a prefix for it or a place in the histogram, the reading is dropped before any register
// changes. The mean covers the last 50 readings.
bool MeterPoller::resistanceReading(const std::string &payload)
{
    const auto [primaryText, rest] = splitAtComma(payload);
    const auto [secondaryText, third] = splitAtComma(rest);
    const auto primary = readNumber(primaryText);
    const auto text = primary ? formatLargePrefix(*primary, 6) : std::nullopt;
    if (!text || !statistics_.AddResistanceHistogram(*text))
        return false;
    putText(160, *text, 10);
    putText(170, orEmpty(FormatSignificant(secondaryText, 7)), 10);
    putText(180, third, 10);
    remember(primaries_, *primary, 50);
    // "Ω" in the code page the screens draw string registers in (GBK).
    putText(200, orEmpty(formatLargePrefix(meanOf(primaries_), 6)) + "\xA6\xB8", 10);
    increment(210);
    broadcast(56, 160);
    return true;
}

} // namespace merlo
