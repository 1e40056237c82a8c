#include "outside/pinyin/pinyin.h"

#include "platform/code_page.h"
#include "platform/library_calls.h"

#include <pinyin.h>

#include <QString>

#include <mutex>

namespace outside {

namespace {

constexpr size_t kLettersRead = 64;
// The longest input the engine is given: a phrase of a dozen syllables is more than an
// operator types on a key page, and it bounds the engine's work per key.
constexpr size_t kMaxLetters = 48;

#ifndef ZEMLOR_PINYIN_DATA
#define ZEMLOR_PINYIN_DATA "/usr/lib/x86_64-linux-gnu/libpinyin/data"
#endif

// libpinyin is opened with the dictionary, at the first look-up, not at every start of Orvex.
struct PinyinCalls {
    decltype(&::pinyin_init) pinyin_init;
    decltype(&::pinyin_set_options) pinyin_set_options;
    decltype(&::pinyin_alloc_instance) pinyin_alloc_instance;
    decltype(&::pinyin_free_instance) pinyin_free_instance;
    decltype(&::pinyin_fini) pinyin_fini;
    decltype(&::pinyin_reset) pinyin_reset;
    decltype(&::pinyin_parse_more_full_pinyins) pinyin_parse_more_full_pinyins;
    decltype(&::pinyin_guess_candidates) pinyin_guess_candidates;
    decltype(&::pinyin_get_n_candidate) pinyin_get_n_candidate;
    decltype(&::pinyin_get_candidate) pinyin_get_candidate;
    decltype(&::pinyin_get_candidate_string) pinyin_get_candidate_string;
};

bool bindPinyin(PinyinCalls &c, QLibrary &library)
{
    using platform::findCall;
    return findCall(library, c.pinyin_init, "pinyin_init")
           && findCall(library, c.pinyin_set_options, "pinyin_set_options")
           && findCall(library, c.pinyin_alloc_instance, "pinyin_alloc_instance")
           && findCall(library, c.pinyin_free_instance, "pinyin_free_instance")
           && findCall(library, c.pinyin_fini, "pinyin_fini")
           && findCall(library, c.pinyin_reset, "pinyin_reset")
           && findCall(library, c.pinyin_parse_more_full_pinyins, "pinyin_parse_more_full_pinyins")
           && findCall(library, c.pinyin_guess_candidates, "pinyin_guess_candidates")
           && findCall(library, c.pinyin_get_n_candidate, "pinyin_get_n_candidate")
           && findCall(library, c.pinyin_get_candidate, "pinyin_get_candidate")
           && findCall(library, c.pinyin_get_candidate_string, "pinyin_get_candidate_string");
}

std::expected<const PinyinCalls *, QString> pinyinCalls()
{
    static platform::LibraryCalls<PinyinCalls> library("pinyin", 15, bindPinyin);
    return library.get();
}

// One dictionary for the process: loading it takes tens of milliseconds, far too long per key.
// libpinyin's instance is not safe across threads, so every lookup holds the lock.
class Engine {
public:
    Engine()
    {
        const auto calls = pinyinCalls();
        if (!calls) {
            problem_ = "the pinyin library cannot be opened: " + calls.error().toStdString();
            return;
        }
        calls_ = *calls;
        // No user folder: what the operator picks is not learnt, so candidates stay the same
        // from one day to the next and nothing is written beside the program.
        context_ = calls_->pinyin_init(ZEMLOR_PINYIN_DATA, nullptr);
        if (context_ == nullptr) {
            problem_ = "the pinyin dictionary in " ZEMLOR_PINYIN_DATA " could not be loaded";
            return;
        }
        // Incomplete syllables give candidates while the operator is still typing ("zh").
        calls_->pinyin_set_options(context_, PINYIN_INCOMPLETE | USE_DIVIDED_TABLE | USE_RESPLIT_TABLE);
        instance_ = calls_->pinyin_alloc_instance(context_);
        if (instance_ == nullptr)
            problem_ = "the pinyin engine could not be started";
    }
    ~Engine()
    {
        if (instance_ != nullptr)
            calls_->pinyin_free_instance(instance_);
        if (context_ != nullptr)
            calls_->pinyin_fini(context_);
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    std::vector<std::string> lookUp(const std::string &letters)
    {
        std::vector<std::string> out;
        if (instance_ == nullptr || letters.empty())
            return out;
        const std::lock_guard lock(mutex_);
        calls_->pinyin_reset(instance_);
        const size_t parsed = calls_->pinyin_parse_more_full_pinyins(instance_, letters.c_str());
        // Letters that spell no syllable at all ("q" alone parses, "v" does not) give nothing.
        if (parsed == 0 || !calls_->pinyin_guess_candidates(instance_, 0, SORT_BY_PHRASE_LENGTH_AND_PINYIN_LENGTH_AND_FREQUENCY))
            return out;
        guint count = 0;
        calls_->pinyin_get_n_candidate(instance_, &count);
        for (guint i = 0; i < count && out.size() < kMaxCandidates; ++i) {
            lookup_candidate_t *candidate = nullptr;
            const gchar *text = nullptr;
            if (!calls_->pinyin_get_candidate(instance_, i, &candidate) || !calls_->pinyin_get_candidate_string(instance_, candidate, &text)
                || text == nullptr)
                continue;
            if (std::string gbk = inCodePage(text); !gbk.empty())
                out.push_back(std::move(gbk));
        }
        return out;
    }

    const std::string &problem() const { return problem_; }

private:
    // A candidate the registers cannot hold (outside GBK) would reach the PLC as "?".
    static std::string inCodePage(const char *utf8)
    {
        const QString text = QString::fromUtf8(utf8);
        if (text.isEmpty())
            return {};
        std::string bytes = platform::toCodePage(text);
        if (platform::fromCodePage(bytes) != text)
            return {};
        return bytes;
    }

    const PinyinCalls *calls_ = nullptr;
    pinyin_context_t *context_ = nullptr;
    pinyin_instance_t *instance_ = nullptr;
    std::string problem_;
    std::mutex mutex_;
};

Engine &engine()
{
    static Engine one;
    return one;
}

std::string lettersOf(std::string_view letters)
{
    std::string key;
    for (const char raw : letters.substr(0, kLettersRead)) {
        const char c = static_cast<char>(raw >= 'A' && raw <= 'Z' ? raw - 'A' + 'a' : raw);
        if (c == '\0')
            break;
        if (c == ' ')
            continue;
        if (c < 'a' || c > 'z' || key.size() >= kMaxLetters)
            break;
        key += c;
    }
    return key;
}

std::string_view boundedArgument(const char *letters)
{
    if (letters == nullptr)
        return {};
    size_t n = 0;
    while (n < kLettersRead && letters[n] != '\0')
        ++n;
    // Without its zero within the bytes read, the argument is not the library's to guess at.
    if (n == kLettersRead)
        return {};
    return {letters, n};
}

} // namespace

std::vector<std::string> PinyinCandidates(std::string_view letters) { return engine().lookUp(lettersOf(letters)); }

const char *GetPyIndex(const char *letters)
{
    thread_local std::string result;
    result.clear();
    for (const std::string &candidate : PinyinCandidates(boundedArgument(letters))) {
        if (candidate.size() == 2)
            result += candidate;
    }
    return result.c_str();
}

std::string PinyinEngineProblem() { return engine().problem(); }

} // namespace outside
