// Stand-in for PinYin.dll: GetPyIndex turns pinyin letters into GBK candidate characters from a
// small built-in table of common syllables.
#pragma once

namespace outside {

// Letters is a zero-terminated byte string, the pinyin letters followed by spaces; only the first
// 64 bytes are looked at. The result is a zero-terminated string of 2-byte GBK characters, empty
// for letters the table does not know. It stays valid until the next call on the same thread, so
// the caller copies it at once.
const char *GetPyIndex(const char *letters);

} // namespace outside
