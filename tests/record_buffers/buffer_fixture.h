// A data folder of its own for each test, and the record files in it read back.
#pragma once

#include "records/record_file/record_file_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace records::testing_support {

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "buffers-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The data folder's text ends with a separator.
    std::string dataFolder() const { return folder_.string() + "/"; }
    std::filesystem::path file(const std::string &name) const { return folder_ / name; }

    // Every record of a record-buffer file, read as Folivo and Dabrin read it: tag checked.
    static std::vector<BufferRecord> readBack(const std::filesystem::path &path)
    {
        std::vector<BufferRecord> out;
        auto reader = RecordFileReader::open(path, RecordKind::Buffer, TagCheck::Required);
        EXPECT_TRUE(reader) << path << ": " << (reader ? "" : reader.error().text);
        if (!reader)
            return out;
        for (uint64_t i = 0; i < reader->count(); ++i)
            out.push_back(*reader->bufferRecord(i));
        return out;
    }

    std::filesystem::path folder_;
};

} // namespace records::testing_support
