// The server's process-wide state, shared by the client side, the main window and the pollers;
// each structure guards itself.
#pragma once

#include "comm_server/server_core/client_table.h"
#include "comm_server/server_core/guarded.h"
#include "comm_server/server_core/offered_files.h"
#include "comm_server/server_core/read_scheme.h"
#include "comm_server/server_core/seams.h"
#include "comm_server/server_core/server_header.h"
#include "comm_server/server_core/server_settings.h"
#include "comm_server/server_core/shared_files.h"
#include "comm_server/server_core/station_list.h"
#include "comm_server/server_core/write_queue.h"
#include "shell/registers/register_images.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace merlo {

struct ServerContext {
    // ServerWordImage and ServerBitImage. Word area 1 is the server's own register space and is
    // never read from or written to a PLC.
    registers::WordImage words;
    registers::BitImage bits{registers::kServerBitsPerArea};

    ClientTable clients;
    OfferedFiles offeredFiles;
    // One copy of each offered file for all downloading sessions.
    SharedFiles sharedFiles;
    LinkWriteQueues writeQueues;
    Guarded<ReadSchemes> readSchemes;
    Guarded<StationList> stations;
    Guarded<ServerHeader> header;
    Guarded<AuxPorts> auxPorts;
    Guarded<QString> applicationPath;

    // Set by the pollers in the main thread, read by the client side at the last client's end.
    std::atomic<bool> link1Open{false};
    std::atomic<bool> link2Open{false};
    std::array<std::atomic<bool>, kAuxPortCount> auxOpen{};
    std::atomic<bool> metersOpen{false};

    // Where the client side posts its window messages: the main window.
    QPointer<QObject> mainWindow;
    // The messages all clients' frames posted there that it has not handled yet; shared with
    // the messages on their way, which may outlive the context at the program's end.
    std::shared_ptr<std::atomic<int>> windowMessagesWaiting = std::make_shared<std::atomic<int>>(0);
    // The messages all clients have posted there, so that a client knows whether another posted
    // after it; and whether a reload of the retained registers waits there, cleared by the window
    // as it begins the reload.
    std::atomic<std::uint64_t> windowPosts{0};
    std::atomic<bool> reloadPending{false};
    // The instrument settings that register writes also go to.
    MeterSettingSink *meterSettings = nullptr;
};

} // namespace merlo
