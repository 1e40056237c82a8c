// The look-ups between word area 1 and table velno, by request or from the 100 ms poll. The
// form mirrors the two fields and the lamp; everything else lives here, so it runs while the
// form is hidden.
#pragma once

#include "records/lookup_table/lookup_settings.h"
#include "records/lookup_table/lookup_store.h"
#include "shell/registers/register_images.h"

#include <QString>

#include <cstdint>
#include <expected>

namespace lookup {

struct LookupFields {
    QString text;     // Edit4, the text side
    QString number;   // Edit5, the number side
};

enum class LookupResult { Found, NotFound, NotANumber };

class LookupEngine {
public:
    explicit LookupEngine(registers::WordImage &words) : words_(words) {}

    LookupSettings settings;
    LookupFields fields;
    bool lampLime = false;   // toggled by every look-up, so the operator sees it ran

    // One look-up in the set direction from the fields. Only a found row changes a field or
    // a register; an error is the database's text.
    std::expected<LookupResult, QString> lookUp(const LookupStore &store);

    // One tick of the automatic mode: reads the source registers and looks up when they differ
    // from what the last tick saw. Empty when nothing was looked up.
    std::expected<std::optional<LookupResult>, QString> poll(const LookupStore &store);

    int32_t lastNumber() const { return lastNumber_; }
    const QString &lastText() const { return lastText_; }

private:
    QString registerText() const;
    int32_t registerNumber() const;
    void writeText(const QString &text);
    void writeNumber(int32_t number);

    registers::WordImage &words_;
    int32_t lastNumber_ = 0;
    QString lastText_;
};

} // namespace lookup
