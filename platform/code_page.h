// The project code page: texts of projects and registers are GBK byte strings.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// GBK bytes to text; a byte sequence that is not GBK becomes U+FFFD, never lost silently in between.
QString fromCodePage(std::string_view bytes);
inline QString fromCodePage(const QByteArray &bytes) { return fromCodePage(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))); }

// Text to GBK bytes; a character GBK cannot hold becomes "?".
std::string toCodePage(const QString &text);

// Settings files may be UTF-8 (ours) or GBK (written on a Chinese Windows): UTF-8 when valid.
QString decodeSettingsText(const QByteArray &bytes);

} // namespace platform
