// The reader thread of one TCP download: it runs the panel dialogue on its connection and ends
// when the connection closes. Window changes leave through the setup's callback, from this thread.
#pragma once

#include "panel_download/tcp_download/panel_dialogue.h"
#include "shell/link_client/link_socket.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tcp_download {

// Reads exactly what the dialogue asks for out of whatever the socket delivers.
class SocketChannel : public PanelChannel {
public:
    explicit SocketChannel(std::shared_ptr<link_client::LinkSocket> socket) : socket_(std::move(socket)) {}
    bool readExact(std::span<uint8_t> into) override;
    bool write(std::span<const uint8_t> bytes) override;

private:
    std::shared_ptr<link_client::LinkSocket> socket_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(65536);
    size_t start_ = 0;
    size_t end_ = 0;
};

struct ReaderSetup {
    DialogueServices services;   // its pause is the thread's own, stoppable wait
    DownloadChoices choices;
    std::vector<uint8_t> sendStream;
};

class TTCPthread {
public:
    // Created suspended: AttachClient, then Resume.
    explicit TTCPthread(ReaderSetup setup);
    // Closes the connection and waits for the thread.
    ~TTCPthread();
    TTCPthread(const TTCPthread &) = delete;
    TTCPthread &operator=(const TTCPthread &) = delete;

    void AttachClient(std::shared_ptr<link_client::LinkSocket> client);
    void Resume();
    bool finished() const { return finished_.load(); }

private:
    void Execute();
    bool pause(std::chrono::milliseconds duration);

    ReaderSetup setup_;
    std::shared_ptr<link_client::LinkSocket> client_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace tcp_download
