/*
 * Converts between QString and GBK bytes with iconv, by way of UTF-8 when reading and of UTF-32
 * when writing. Both directions run through convert, and differ there in the replacement text and
 * in the bytes skipped after a failure. decodeSettingsText falls back to the GBK path for the
 * whole text as soon as UTF-8 decoding meets an error.
 */
#include "platform/code_page.h"

#include <QStringDecoder>

#include <bit>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace platform {

namespace {

struct IconvCloser {
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openConverter(const char *to, const char *from)
{
    // Failure is the value -1, not null; the unique_ptr would take it for a handle and close it.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return IconvHandle(nullptr);
    return IconvHandle(cd);
}

// Runs iconv over the whole input; an unconvertible unit is replaced and skipped.
std::string convert(const char *to, const char *from, std::string_view input, std::string_view replacement,
                    size_t skipOnError)
{
    IconvHandle cd = openConverter(to, from);
    if (!cd)
        return std::string(input);
    std::string out;
    out.reserve(input.size() * 2);
    auto *in = const_cast<char *>(input.data());
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r == static_cast<size_t>(-1)) {
            // Only the output buffer is full: in and inLeft have already moved on, so the next
            // pass continues there.
            if (errno == E2BIG)
                continue;
            out.append(replacement);
            // The limit keeps inLeft from wrapping below zero when the input ends inside a unit.
            const size_t skip = std::min(skipOnError, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    return out;
}

} // namespace

QString fromCodePage(std::string_view bytes)
{
    const std::string utf8 = convert("UTF-8", "GBK", bytes, "\xEF\xBF\xBD", 1);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toCodePage(const QString &text)
{
    // Four bytes for each character let the skip pass exactly one, so an emoji becomes one "?" and
    // not two.
    const std::u32string wide = text.toStdU32String();
    std::string_view raw(reinterpret_cast<const char *>(wide.data()), wide.size() * sizeof(char32_t));
    return convert("GBK", std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE", raw, "?",
                   sizeof(char32_t));
}

QString decodeSettingsText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error as well.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromCodePage(bytes);
}

} // namespace platform
