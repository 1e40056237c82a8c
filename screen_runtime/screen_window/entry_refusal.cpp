/*
 * Shows the operator a modeless-or-not-specified warning box, in Chinese or English as the
 * caller's flag chooses, that an entry was not taken.
 */
#include "screen_runtime/screen_window/entry_refusal.h"

#include "platform/message_box.h"

namespace orvex {

void TellEntryNeedsTheLink(QWidget *parent, bool chinese)
{
    platform::showMessage(parent, QStringLiteral("Orvex"),
                          chinese ? QStringLiteral("与服务器的连接已断开，输入未被接受 ！")
                                  : QStringLiteral("The link to the server is down: the entry was not taken!"),
                          platform::MsgIcon::Warning);
}

} // namespace orvex
