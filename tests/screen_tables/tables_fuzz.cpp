// Table descriptors of any bytes, as a project could leave them in the text table: the layout of
// every table kind and a few rows of each over records of the same bytes.
#include "screen_model/element_kinds.h"
#include "screen_model/text_table.h"
#include "screen_runtime/tables/table_rows.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

class BytesSource final : public screen_tables::RowSource {
public:
    explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}

    std::optional<records::BufferDisplay> record(int, int32_t index) override
    {
        records::BufferDisplay d;
        for (size_t i = 0; i < d.data.size(); ++i)
            d.data[i] = static_cast<int32_t>(byteAt(static_cast<size_t>(index) + i) * 257u);
        return index % 3 == 0 ? std::nullopt : std::optional(d);
    }
    std::optional<records::AlarmDisplay> alarm(uint16_t) override { return std::nullopt; }
    std::optional<screen_tables::RecipeNameBlock> recipe(int number) override
    {
        screen_tables::RecipeNameBlock b{};
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint16_t>(byteAt(static_cast<size_t>(number) + i) * 0x0101u);
        return b;
    }
    int32_t newestAlarm() override { return 1; }
    std::vector<screen_tables::ActiveAlarmRow> activeAlarms() override { return {{1, 2, 3, 4}}; }
    QString alarmText(int) override { return {}; }

private:
    uint8_t byteAt(size_t i) const { return bytes_.empty() ? 0 : static_cast<uint8_t>(bytes_[i % bytes_.size()]); }
    std::string_view bytes_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    auto texts = std::make_unique<screen_model::TextTable>();
    // The input cut into entries of up to 30 characters over the region of slot 135, and the
    // same entries over slot 150's smaller region.
    for (int slot : {135, 150}) {
        screen_model::TextRegion region(*texts, slot);
        region.setPieces(1, region.size(), bytes.substr(0, static_cast<size_t>(region.size()) * 30));
    }
    BytesSource source(bytes);
    for (int slot : {135, 150, 255})
        for (int kind = screen_model::ekRecordTable; kind <= screen_model::ekActiveAlarmTable; ++kind) {
            const screen_tables::LayoutSite site{.language = static_cast<int>(size % 4), .languageFont = 3,
                                                 .languageLines = {QStringLiteral("a")}, .buffer = 1,
                                                 .recordFile = {}, .dataFolder = {}};
            screen_tables::TableRows rows(screen_tables::TableLayoutOf(*texts, slot, kind, site), 1);
            for (int row = 0; row < 4; ++row)
                (void)rows.rowTexts(row, 4, source);
        }
    return 0;
}
