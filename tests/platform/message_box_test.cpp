/*
 * Scripts message boxes through environment variables, then checks the button each call returns
 * and the line it leaves in a log file under the test's own machine root. The test sets the
 * variables, shows three boxes, unsets the variables and reads the log back through the fixture's
 * helper.
 */
#include "machine_root_fixture.h"
#include "platform/message_box.h"

#include <QFile>

namespace {

using platform::MsgButton;
using platform::MsgIcon;

class MessageBoxTest : public MachineRootTest {
protected:
    QString log() const
    {
        QFile f(root() + "/boxes.log");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

// The scripted answers are read once per process, so one test covers the whole sequence.
TEST_F(MessageBoxTest, LoggedAndAnsweredInOrderThenByDefault)
{
    qputenv("ZEMLOR_MESSAGE_LOG", (root() + "/boxes.log").toUtf8());
    qputenv("ZEMLOR_MESSAGE_ANSWERS", "No,Retry");
    EXPECT_EQ(platform::messageBox(nullptr, "Orvex", "Exit or not ？", MsgIcon::Question, {MsgButton::Yes, MsgButton::No},
                                   MsgButton::Yes),
              MsgButton::No);
    EXPECT_EQ(platform::messageBox(nullptr, "Hint", "two\nlines", MsgIcon::Error, {MsgButton::Ok}, MsgButton::Ok),
              MsgButton::Ok)
        << "an answer that is not among the buttons gives the default";
    EXPECT_TRUE(platform::askYesNo(nullptr, "Orvex", "again")) << "no answers left: the default";
    qunsetenv("ZEMLOR_MESSAGE_LOG");
    qunsetenv("ZEMLOR_MESSAGE_ANSWERS");
    // The line break in the second text is logged as a backslash and an n, so a box keeps to one
    // line. The answer logged is the button returned, Ok, not the scripted Retry.
    EXPECT_EQ(log(), "caption=Orvex | text=Exit or not ？ | buttons=Yes/No | answer=No\n"
                     "caption=Hint | text=two\\nlines | buttons=Ok | answer=Ok\n"
                     "caption=Orvex | text=again | buttons=Yes/No | answer=Yes\n");
}

} // namespace
