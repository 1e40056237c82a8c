// What went wrong with a record file, and where.
#pragma once

#include <cstdint>
#include <string>

namespace records {

struct RecordFileError {
    enum class Code {
        Missing,          // no such file
        Unreadable,       // it could not be opened or read
        Unwritable,       // it could not be created or written
        ZeroRecordSize,   // a record size of 0 names no layout
        NoHeader,         // shorter than its header record
        NotRecordFile,    // bytes 12..31 are not RecordFileTag
        PastEnd,          // the index names no whole record
        Truncated,        // the file ended inside a record it was counted to hold
    };
    Code code = Code::Unreadable;
    uint64_t offset = 0;   // the byte offset the error concerns
    std::string text;          // English
    std::string chineseText;   // the same in Chinese, for the Chinese interface; a system text in it stays as the system says it

    const std::string &in(bool chinese) const { return chinese ? chineseText : text; }
};

} // namespace records
