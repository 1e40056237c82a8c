// Whatever a device declares as its report descriptor, and whatever it sends as a reply.
#include "panel_download/hid_download/hid_reports.h"
#include "platform/hid_report_descriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    (void)platform::reportLengths(bytes);
    (void)hid_download::panelMode(hid_download::replyText(bytes));
    return 0;
}
