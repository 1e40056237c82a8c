// What the three jobs read from the dialog when the operator confirms.
#pragma once

#include "list_export/job/dialog_settings.h"
#include "records/export_request/export_request_parse.h"

#include <QString>

namespace folivo {

struct JobOptions {
    QString title;        // Edit1
    DialogState state;    // sizes, colours and the three lists
    // Color02 anything but its first item, "single colour": no choice at all (-1, as an English
    // request leaves the refilled list) is not the first item either.
    bool perColumnColor() const { return state.color02 != 0; }
};

// One job: the parsed request and the dialog's values.
struct FolivoJob {
    records::ParsedExportRequest request;
    JobOptions options;
    int tag = 0;          // the main form's Tag
};

} // namespace folivo
