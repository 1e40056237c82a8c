// Stand-in for PinYin.dll: pinyin letters to Chinese candidates, from libpinyin's dictionary and
// language model (Debian's libpinyin-data).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace outside {

// Letters is a zero-terminated byte string, the pinyin letters followed by spaces; only the first
// 64 bytes are looked at. The result is a zero-terminated string of 2-byte GBK characters, the
// single characters the letters (or a syllable they begin) can be, most common first; empty for
// letters that spell nothing. It stays valid until the next call on the same thread, so the
// caller copies it at once.
const char *GetPyIndex(const char *letters);

// The same lookup with words: each candidate one or more GBK characters, common words first,
// then single characters. Letters other than a..z (either case) end the pinyin; spaces are
// skipped. At most kMaxCandidates; candidates GBK cannot hold are left out.
inline constexpr size_t kMaxCandidates = 240;
std::vector<std::string> PinyinCandidates(std::string_view letters);

// Empty when the dictionary loaded; otherwise why it did not, for the operator to read.
std::string PinyinEngineProblem();

} // namespace outside
