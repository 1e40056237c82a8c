// The structures the client side and the main thread share, hammered from several threads at
// once. The one to run under -DZEMLOR_SANITIZE=thread (it needs no event loop).
#include "comm_server/server_core/link_writes.h"
#include "comm_server/server_core/server_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace merlo;

TEST(SharedStateAcrossThreads, WritesQueueWhileThePollerTakesThem)
{
    ServerContext context;
    std::atomic<bool> writing{true};
    std::atomic<int> taken{0};
    std::thread poller([&] {
        // The loop ends only once the clients have finished and link 1 is empty, so entries queued
        // just before writing turns false are still taken and checked.
        while (writing || context.writeQueues.link(1).with([](WriteQueue &q) { return q.length > 0; })) {
            context.writeQueues.link(1).with([&](WriteQueue &q) {
                if (const auto entry = q.takeNext()) {
                    // Every entry is whole: its words are the ones its writer queued together.
                    EXPECT_EQ(entry->data[0], entry->data[entry->count - 1]);
                    ++taken;
                }
            });
        }
    });
    std::vector<std::thread> clients;
    for (uint16_t c = 1; c <= 4; ++c) {
        clients.emplace_back([&context, c] {
            // Ten equal words make a torn entry visible: one mixed from clients 1 and 3 could
            // begin with 1 and end with 3. The ranges 100 to 109, 200 to 209 and so on do not
            // overlap, so the final words do not depend on which client ran last.
            const std::vector<uint16_t> values(10, c);
            for (int i = 0; i < 2000; ++i) {
                senderWRegister(context, 0, 100 * c, values);
                senderWRegister(context, 8, 100 * c, values);
                senderBRegister(context, 0, 1, c, static_cast<uint16_t>(i & 1));
            }
        });
    }
    for (auto &t : clients)
        t.join();
    // Cleared after the joins, since the poller could otherwise find the queue empty between two
    // writes and leave while clients still run.
    writing = false;
    poller.join();
    EXPECT_GT(taken.load(), 0);
    for (uint16_t c = 1; c <= 4; ++c)
        EXPECT_EQ(context.words.read(0, 100 * c + 9), c);
}

TEST(SharedStateAcrossThreads, ClientTableAndPauseUnderConcurrentClients)
{
    ClientTable table;
    std::vector<std::thread> threads;
    // Each thread adds and removes only its own id, so the table must end empty however the
    // threads interleave.
    for (ConnectionId id = 1; id <= 4; ++id) {
        threads.emplace_back([&table, id] {
            for (int i = 0; i < 500; ++i) {
                table.add(id, "127.0.0.1", 1000, QDateTime());
                table.beginPause(id);
                table.isSoleClient(id);
                table.remove(id);
                table.endPause(id);
            }
        });
    }
    // Asks about the same four ids meanwhile, so a broadcast can meet a client that is paused,
    // removed or not yet added.
    threads.emplace_back([&table] {
        for (int i = 0; i < 5000; ++i) {
            for (ConnectionId id = 1; id <= 4; ++id)
                table.passBroadcast(id);
            table.connections();
        }
    });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(table.size(), 0);
}

} // namespace
