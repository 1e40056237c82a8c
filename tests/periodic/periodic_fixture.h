// Register images, a project header and a link that records what was sent, for the shell's
// periodic work.
#pragma once

#include "shell/link_frames/frame_parser.h"
#include "shell/periodic/link_port.h"
#include "shell/project/project_header.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace periodic_test {

class RecordingLink final : public periodic::LinkPort {
public:
    bool up = true;
    std::vector<link_frames::FromClient> frames;

    bool connected() const override { return up; }
    void send(std::span<const uint8_t> frame) override
    {
        auto items = parser_.feed(frame);
        frames.insert(frames.end(), items.begin(), items.end());
    }

private:
    link_frames::FromClientParser parser_;
};

class PeriodicTest : public ::testing::Test {
protected:
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
    project::ProjectHeader header{};
    RecordingLink link;
};

} // namespace periodic_test
