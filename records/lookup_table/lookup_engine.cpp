/*
 * Translates between a number and a text through the store, with registers as source and target.
 * poll copies a changed source register into its field and calls lookUp; lookUp works from the
 * fields alone and, on a hit, fills the other field and its registers. The last values seen belong
 * to poll, so a look-up by request does not disturb its change detection.
 */
#include "records/lookup_table/lookup_engine.h"

#include "platform/code_page.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_text.h"

#include <vector>

namespace lookup {

// sourceId is the place of the text and outId that of the number in both directions; only the
// reading and writing side change.
QString LookupEngine::registerText() const
{
    return registers::readRegisterText(words_, kInternalArea, settings.sourceId, settings.textLength());
}

int32_t LookupEngine::registerNumber() const
{
    // The cast keeps the bit pattern, so 0xFFFFFFFF is looked up as -1.
    if (settings.outWidth == NumberWidth::Bits32)
        return static_cast<int32_t>(words_.read32(kInternalArea, settings.outId));
    return words_.read(kInternalArea, settings.outId);
}

void LookupEngine::writeText(const QString &text)
{
    const int length = settings.textLength();
    // Two characters share a word and an odd length rounds up: 5 needs 3 words. The length is
    // passed on as uint8_t, so textLength() must not exceed 255.
    std::vector<uint16_t> values(static_cast<size_t>(length + 1) / 2);
    shell::StringToWords(values, platform::toCodePage(text), 0, static_cast<uint8_t>(length));
    // Words past the area are refused by the image, so a text near its end is cut there.
    for (size_t k = 0; k < values.size(); ++k)
        words_.write(kInternalArea, settings.sourceId + static_cast<int>(k), values[k]);
}

void LookupEngine::writeNumber(int32_t number)
{
    const auto bits = static_cast<uint32_t>(number);
    if (settings.outWidth == NumberWidth::Bits32)
        words_.write32(kInternalArea, settings.outId, bits);
    else
        words_.write(kInternalArea, settings.outId, static_cast<uint16_t>(bits & 0xFFFF));
}

std::expected<LookupResult, QString> LookupEngine::lookUp(const LookupStore &store)
{
    lampLime = !lampLime;
    if (settings.direction == Direction::NumberToText) {
        bool ok = false;
        const int32_t number = fields.number.trimmed().toInt(&ok);
        if (!ok)
            return LookupResult::NotANumber;
        const auto text = store.textFor(number);
        if (!text)
            return std::unexpected(text.error());
        // Two levels: the outer result tells whether the database answered, the inner one whether
        // a row was there.
        if (!*text)
            return LookupResult::NotFound;
        // Cut first, so that the field shows no more characters than textLength() allows in the
        // registers.
        fields.text = text->value().left(settings.textLength());
        writeText(fields.text);
        return LookupResult::Found;
    }
    const auto number = store.numberFor(fields.text);
    if (!number)
        return std::unexpected(number.error());
    if (!*number)
        return LookupResult::NotFound;
    fields.number = QString::number(**number);
    writeNumber(**number);
    return LookupResult::Found;
}

std::expected<std::optional<LookupResult>, QString> LookupEngine::poll(const LookupStore &store)
{
    if (settings.direction == Direction::NumberToText) {
        const int32_t number = registerNumber();
        if (number == lastNumber_)
            return std::optional<LookupResult>{};
        // Stored before the look-up, so a missing row or a database error is not tried again on
        // every tick; the source has to change first. Since the memory starts at 0, a register
        // holding 0 at the start causes no look-up.
        lastNumber_ = number;
        fields.number = QString::number(number);
    } else {
        fields.text = registerText();
        if (fields.text == lastText_)
            return std::optional<LookupResult>{};
        lastText_ = fields.text;
    }
    const auto result = lookUp(store);
    if (!result)
        return std::unexpected(result.error());
    return std::optional<LookupResult>(*result);
}

} // namespace lookup
