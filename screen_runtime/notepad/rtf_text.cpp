/*
 * Turns rich text into runs of equally styled text and back. The reader goes through the bytes
 * once; an opening brace saves the current state and its closing brace restores it. Code-page
 * bytes gather in a buffer and are decoded when a brace, a style change or a Unicode character
 * comes, so the buffer must be flushed before the style changes. The writer emits markup that the
 * reader understands, so a change to one has to be checked against the other.
 */
#include "screen_runtime/notepad/rtf_text.h"

#include "platform/code_page.h"
#include "shell/loading/bounded_file.h"


#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace notepad {

namespace {

// What a group inherits and its closing brace undoes. The reader copies it whole onto a stack, so
// a style or a skip set inside a group ends with that group.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool skip = false;      // a destination whose text is not shown (font table, pictures...)
    int uc = 1;             // characters that stand in for each \uN
};

// Destinations that carry no text of the document.
constexpr std::array<std::string_view, 27> kSkippedDestinations = {
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
    "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "themedata",
    "colorschememapping", "datastore", "latentstyles", "listtable", "listoverridetable", "rsidtbl",
    "generator", "xmlnstbl", "revtbl", "pgdsctbl",
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a byte that is no hex digit, which symbol() takes as the end of a broken escape.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Keeps a reference to the bytes, so they must outlive the reader. One object serves one read(),
// since state, runs and the done flag are not reset.
class RtfReader {
public:
    RtfReader(const QByteArray &bytes, platform::Language language) : in_(bytes), language_(language) {}

    std::expected<std::vector<RtfRun>, RtfFault> read()
    {
        size_t start = 0;
        while (start < size() && (in_[start] == ' ' || in_[start] == '\r' || in_[start] == '\n' || in_[start] == '\t'))
            ++start;
        // Blanks in front are forgiven, but then a group must open at once. step() relies on this:
        // reading is done when the stack is empty again.
        if (!QByteArrayView(in_).sliced(start).startsWith("{\\rtf"))
            return std::unexpected(RtfFault{start, platform::zhEn(language_, "不是 RTF 文件: 它不以 {\\rtf 开头",
                                                                  "not a rich text file: it does not begin with {\\rtf")});
        at_ = start;
        // Bytes after the outermost group are ignored, and a file that ends inside a group gives
        // the text read so far.
        while (at_ < size() && !done_) {
            if (auto fault = step(); fault)
                return std::unexpected(*fault);
        }
        // A file cut short has no closing brace to flush its last bytes.
        flush();
        // Writers end the last paragraph with \par too.
        if (!runs_.empty() && runs_.back().text.endsWith(QLatin1Char('\n')))
            runs_.back().text.chop(1);
        // The chop can leave nothing, as with the closing \par from WriteRtfText, which arrives as
        // an unstyled run of its own after a styled one. Dropping it lets written runs read back
        // equal.
        if (!runs_.empty() && runs_.back().text.isEmpty())
            runs_.pop_back();
        return runs_;
    }

private:
    size_t size() const { return static_cast<size_t>(in_.size()); }
    char at(size_t i) const { return in_[static_cast<qsizetype>(i)]; }

    // Consumes one piece of input and moves at_ past it. A returned value is a fault that ends the
    // read; the nesting limit is the one cause, while broken markup is passed over.
    std::optional<RtfFault> step()
    {
        const char c = at(at_);
        switch (c) {
        case '{':
            flush();
            // Tested before the push, so 200 open groups are accepted and the 201st brace is the
            // fault.
            if (stack_.size() >= static_cast<size_t>(kMaxRtfDepth))
                return RtfFault{at_, platform::zhEn(language_, "组的嵌套超过 %1 层", "groups nest deeper than %1").arg(kMaxRtfDepth)};
            stack_.push_back(state_);
            ++at_;
            return std::nullopt;
        case '}':
            // Must come before state_ is restored, because append() labels the text with the style
            // current at that moment.
            flush();
            ++at_;
            if (stack_.empty()) {
                done_ = true;
                return std::nullopt;
            }
            state_ = stack_.back();
            stack_.pop_back();
            skipChars_ = 0;
            done_ = stack_.empty();
            return std::nullopt;
        case '\\':
            control();
            return std::nullopt;
        case '\r':
        case '\n':
            ++at_;
            return std::nullopt;
        default:
            textByte(c);
            ++at_;
            return std::nullopt;
        }
    }

    void textByte(char c)
    {
        if (state_.skip)
            return;
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        bytes_.append(c);
    }

    void text(const QString &t)
    {
        if (state_.skip)
            return;
        // Bytes read earlier are decoded first so that they stay in front of this text.
        flush();
        append(t);
    }

    void append(const QString &t)
    {
        if (t.isEmpty())
            return;
        // Neighbouring text of one style joins the last run: "{\b a}{\b b}" gives a single bold
        // run "ab".
        const bool same = !runs_.empty() && runs_.back().bold == state_.bold && runs_.back().italic == state_.italic
                          && runs_.back().underline == state_.underline;
        if (same)
            runs_.back().text += t;
        else
            runs_.push_back({t, state_.bold, state_.italic, state_.underline});
    }

    // The code-page bytes gathered so far, as text in the style they were written in.
    void flush()
    {
        if (bytes_.isEmpty())
            return;
        const QByteArray pending = bytes_;
        bytes_.clear();
        append(platform::fromCodePage(pending));
    }

    // Splits a control into its letters, an optional signed number and one space that belongs to
    // the markup: "\b0 x" gives the word "b" and the parameter 0, and leaves "x" to be read as
    // text.
    void control()
    {
        ++at_;   // the backslash
        if (at_ >= size())
            return;
        const char c = at(at_);
        if (!isLetter(c)) {
            symbol(c);
            return;
        }
        const size_t wordStart = at_;
        while (at_ < size() && isLetter(at(at_)) && at_ - wordStart < 32)
            ++at_;
        const std::string_view word(in_.constData() + wordStart, at_ - wordStart);
        std::optional<int> parameter;
        bool negative = false;
        if (at_ < size() && at(at_) == '-') {
            negative = true;
            ++at_;
        }
        const size_t digitStart = at_;
        long long value = 0;
        while (at_ < size() && isDigit(at(at_)) && at_ - digitStart < 10) {
            value = value * 10 + (at(at_) - '0');
            ++at_;
        }
        if (at_ > digitStart)
            parameter = static_cast<int>(negative ? -value : value);
        // Just one space is taken; a second one is text.
        if (at_ < size() && at(at_) == ' ')
            ++at_;
        controlWord(word, parameter);
    }

    void symbol(char c)
    {
        // Moves past the symbol itself, so an escape finds its first digit at at_.
        ++at_;
        switch (c) {
        case '\'': {
            // An escape cut short loses the digit it has rather than showing it as text.
            const int high = at_ < size() ? hexValue(at(at_)) : -1;
            if (high < 0)
                return;
            ++at_;
            const int low = at_ < size() ? hexValue(at(at_)) : -1;
            if (low < 0)
                return;
            ++at_;
            // \'41 gives 4 * 16 + 1 = 65, the byte for "A".
            textByte(static_cast<char>(high * 16 + low));
            return;
        }
        case '\\':
        case '{':
        case '}':
            textByte(c);
            return;
        case '~':
            text(QString(QChar(0x00A0)));
            return;
        case '_':
            text(QStringLiteral("-"));
            return;
        case '*':
            // Marks a destination that readers may ignore if they don't know it. The rest of the
            // group is hidden until the brace restores the saved state.
            state_.skip = true;
            return;
        case '\r':
        case '\n':
            text(QStringLiteral("\n"));
            return;
        default:
            return;
        }
    }

    void controlWord(std::string_view word, std::optional<int> parameter)
    {
        // Groups nested inside a skipped one copy the flag, and no control word clears it, so the
        // whole subtree stays hidden.
        for (std::string_view skipped : kSkippedDestinations) {
            if (word == skipped) {
                state_.skip = true;
                return;
            }
        }
        // A style word without a number switches the style on: "\b" and "\b1" start bold, "\b0"
        // ends it.
        const bool on = !parameter || *parameter != 0;
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            text(QStringLiteral("\n"));
        } else if (word == "tab" || word == "cell") {
            text(QStringLiteral("\t"));
        } else if (word == "b") {
            // The bytes gathered so far belong to the old style.
            flush();
            state_.bold = on;
        } else if (word == "i") {
            flush();
            state_.italic = on;
        } else if (word == "ul") {
            flush();
            state_.underline = on;
        } else if (word == "ulnone") {
            flush();
            state_.underline = false;
        } else if (word == "plain") {
            flush();
            state_.bold = state_.italic = state_.underline = false;
        } else if (word == "uc") {
            // A negative count is taken as 0, a missing one as 1.
            state_.uc = parameter ? std::max(*parameter, 0) : 1;
        } else if (word == "u" && parameter) {
            // Values above 32767 are written as negative numbers.
            const int unit = *parameter < 0 ? *parameter + 65536 : *parameter;
            text(QString(QChar(static_cast<char16_t>(unit & 0xFFFF))));
            skipChars_ = state_.skip ? 0 : state_.uc;
        } else if (word == "emdash") {
            text(QString(QChar(0x2014)));
        } else if (word == "endash") {
            text(QString(QChar(0x2013)));
        } else if (word == "bullet") {
            text(QString(QChar(0x2022)));
        } else if (word == "lquote" || word == "rquote") {
            text(QString(QChar(word == "lquote" ? 0x2018 : 0x2019)));
        } else if (word == "ldblquote" || word == "rdblquote") {
            text(QString(QChar(word == "ldblquote" ? 0x201C : 0x201D)));
        }
    }

    const QByteArray &in_;
    platform::Language language_;
    size_t at_ = 0;
    bool done_ = false;
    GroupState state_;
    std::vector<GroupState> stack_;
    std::vector<RtfRun> runs_;
    // Code-page bytes not yet decoded, gathered under the style now in state_.
    QByteArray bytes_;
    int skipChars_ = 0;
};

} // namespace

std::expected<std::vector<RtfRun>, RtfFault> ReadRtfText(const QByteArray &bytes, platform::Language language)
{
    return RtfReader(bytes, language).read();
}

std::expected<std::vector<RtfRun>, FileFault> LoadRtfFile(const QString &path, platform::Language language)
{
    auto bytes = project::ReadWholeFile(path, kMaxFileBytes, language);
    if (!bytes)
        return std::unexpected(FileFault{path + QStringLiteral(": ") + QString::fromStdString(bytes.error().text)});
    auto runs = ReadRtfText(*bytes, language);
    // A fault in the markup puts its byte offset, counted from 0, between path and reason; a
    // failed read has no offset.
    if (!runs)
        return std::unexpected(FileFault{path + platform::zhEn(language, ", 第 %1 字节: ", ", byte %1: ").arg(runs.error().offset) +
                                         runs.error().text});
    return std::move(*runs);
}

bool IsRtfFileName(const QString &name)
{
    return name.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive);
}

QByteArray WriteRtfText(const std::vector<RtfRun> &runs)
{
    QByteArray out("{\\rtf1\\ansi\\uc1 ");
    for (const RtfRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        // The group's brace ends the run's styles, so none has to be switched off.
        out += '{';
        if (run.bold)
            out += "\\b ";
        if (run.italic)
            out += "\\i ";
        if (run.underline)
            out += "\\ul ";
        for (const QChar c : run.text) {
            const char16_t u = c.unicode();
            if (u == '\n')
                out += "\\par ";
            else if (u == '\t')
                out += "\\tab ";
            else if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, static_cast<char>(u));
            else if (u >= 0x20 && u < 0x7F)
                out += static_cast<char>(u);
            else
                // A signed 16-bit value, and one stand-in character for a reader without Unicode.
                out += "\\u" + QByteArray::number(static_cast<int16_t>(u)) + '?';
        }
        out += '}';
    }
    // The reader takes the last paragraph mark as the end of the last paragraph.
    out += "\\par}";
    return out;
}

std::expected<void, FileFault> SaveRtfFile(const QString &path, const std::vector<RtfRun> &runs)
{
    return SaveWholeFile(path, WriteRtfText(runs));
}

} // namespace notepad
