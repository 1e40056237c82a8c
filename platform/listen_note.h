// Merlo_Server's word to the Orvex that started it on why it does not listen: the server's own
// box may stand where nobody sees it, behind a full-screen Orvex.
#pragma once

#include <QString>

#include <optional>

namespace platform {

// The server that could not listen leaves its reason; the next server that listens takes it away.
bool noteListenFailure(const QString &reason);
void clearListenFailure();
// The reason left, bounded and as text; none when the last server listened.
std::optional<QString> listenFailure();

} // namespace platform
