/*
 * Runs one panel dialogue on its own thread, over a socket whose reads are buffered. AttachClient
 * must come before Resume, which starts the thread; the destructor stops and joins it.
 */
#include "panel_download/tcp_download/tcp_reader.h"

#include <algorithm>
#include <cstring>

namespace tcp_download {

bool SocketChannel::readExact(std::span<uint8_t> into)
{
    while (!into.empty()) {
        // The socket is read only once the buffer is used up; bytes beyond this request stay for
        // the next call.
        if (start_ == end_) {
            const auto got = socket_->read(buffer_);
            if (!got)
                return false;
            start_ = 0;
            end_ = *got;
        }
        const size_t take = std::min(into.size(), end_ - start_);
        std::memcpy(into.data(), buffer_.data() + start_, take);
        start_ += take;
        into = into.subspan(take);
    }
    return true;
}

bool SocketChannel::write(std::span<const uint8_t> bytes) { return socket_->write(bytes); }

TTCPthread::TTCPthread(ReaderSetup setup) : setup_(std::move(setup))
{
    setup_.services.pause = [this](std::chrono::milliseconds duration) { return pause(duration); };
}

TTCPthread::~TTCPthread()
{
    {
        // Set under the mutex, so a pause about to wait cannot miss the signal.
        const std::scoped_lock lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    // Must precede the join: the thread may be blocked on the socket, where the stop flag does not
    // reach it.
    if (client_)
        client_->shutdown();
    if (thread_.joinable())
        thread_.join();
}

void TTCPthread::AttachClient(std::shared_ptr<link_client::LinkSocket> client) { client_ = std::move(client); }

void TTCPthread::Resume()
{
    // A finished thread stays joinable until joined, so each object runs at most once.
    if (!client_ || thread_.joinable())
        return;
    thread_ = std::thread([this] { Execute(); });
}

void TTCPthread::Execute()
{
    SocketChannel channel(client_);
    PanelDialogue dialogue(channel, setup_.services, std::move(setup_.choices), std::move(setup_.sendStream));
    dialogue.Execute();
    finished_.store(true);
}

bool TTCPthread::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(stopMutex_);
    // True means the full time passed; a stop, even one set beforehand, gives false at once.
    return !stopSignal_.wait_for(lock, duration, [this] { return stopping_; });
}

} // namespace tcp_download
