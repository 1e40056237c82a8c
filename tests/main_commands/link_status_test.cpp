// What the lamp and the banner over the screens say of a lost link: a silent PLC link behind a
// running server is named as the PLC link, a server that has gone keeps the server's text, and
// the next frames end either, in the interface language of the moment.
#include "shell/orvex/main_form_link.h"
#include "shell/orvex/main_form_sites.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_settings.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuietSite final : public orvex::LinkSite {
public:
    explicit QuietSite(QFrame *host) : host_(host) {}
    QString hostText() const override { return QStringLiteral("127.0.0.1"); }
    QString forwardingPortText() const override { return QStringLiteral("0"); }
    void focusForwardingPort() override {}
    QString statusText() const override { return status_; }
    void setStatusText(const QString &text) override { status_ = text; }
    bool connectEnabled() const override { return true; }
    void setConnectEnabled(bool) override {}
    const orvex::OrvexSettings &settings() const override { return settings_; }
    std::optional<QSqlDatabase> userDatabase() const override { return std::nullopt; }
    QFrame *screenHost() const override { return host_; }
    void NewConnectInitialize() override {}
    void PageRefresh() override {}
    void imagesChanged() override {}

private:
    QFrame *host_;
    QString status_;
    orvex::OrvexSettings settings_;
};

// The lamp's colours, as MainFormLink numbers them; grey is no link at all.
enum Lamp { kUp = 0, kPlcSilent = 1, kServerGone = 2 };

class LinkStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        window_.setCentralWidget(host_);
        window_.resize(640, 480);
        link_ = std::make_unique<orvex::MainFormLink>(window_, site_);
        lamp_ = window_.findChild<QLabel *>(QStringLiteral("LAN_i1"));
        ASSERT_NE(lamp_, nullptr);
    }
    void TearDown() override
    {
        link_.reset();
        orvex::globals().chineseUI = false;
        qunsetenv("ZEMLOR_ROOT");
    }
    // The banner's text while it is up, empty while it is not.
    QString banner() const
    {
        const auto *label = host_->findChild<QLabel *>(QStringLiteral("StaleValuesBanner"));
        return label != nullptr && !label->isHidden() ? label->text() : QString();
    }
    int lamp() const { return lamp_->property("lamp").toInt(); }

    QTemporaryDir dir_;
    QMainWindow window_;
    QFrame *host_ = new QFrame(&window_);
    QuietSite site_{host_};
    std::unique_ptr<orvex::MainFormLink> link_;
    QLabel *lamp_ = nullptr;
};

struct LossCase {
    const char *name;
    bool chinese;
    const char *plcText;
    const char *serverText;
};

// Before Orvex has ever connected there is no link to show as up; the first frames make it so.
TEST_F(LinkStatus, TheLampIsGreyUntilTheFirstFramesCome)
{
    EXPECT_EQ(lamp(), kServerGone);
    EXPECT_FALSE(lamp_->isHidden());
    link_->toggleLinkIcon();
    EXPECT_EQ(lamp(), kUp);
}

TEST_F(LinkStatus, TheLampAndTheBannerNameWhatWasLostAndFramesEndIt)
{
    const LossCase cases[] = {
        {"English", false, "PLC link not answering: the values shown are not current",
         "Link down: the values shown are not current"},
        {"Chinese", true, "PLC 链路无应答：画面数值不是当前值", "与服务器的连接中断：画面数值不是当前值"},
    };
    for (const LossCase &c : cases) {
        SCOPED_TRACE(c.name);
        orvex::globals().chineseUI = c.chinese;
        EXPECT_EQ(banner(), QString());

        link_->showPlcSilent();
        EXPECT_EQ(banner(), QString::fromUtf8(c.plcText));
        EXPECT_EQ(lamp(), kPlcSilent) << "the lamp no longer shows the link as up";
        EXPECT_FALSE(lamp_->isHidden());

        // Frames again: green and blinking, the banner gone.
        link_->toggleLinkIcon();
        link_->showValuesLive(true);
        EXPECT_EQ(lamp(), kUp);
        EXPECT_EQ(banner(), QString());

        // Silent first, then the server goes: the server's text, not the PLC's.
        link_->showPlcSilent();
        link_->showLinkDown();
        link_->showValuesLive(false);
        EXPECT_EQ(banner(), QString::fromUtf8(c.serverText));
        EXPECT_EQ(lamp(), kServerGone);

        link_->toggleLinkIcon();
        link_->showValuesLive(true);
        EXPECT_EQ(banner(), QString());
    }
}

} // namespace
