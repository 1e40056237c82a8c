// The text keyboard form: an element entry from show to the words written, a letter mask's keys,
// free text through Hint, the entry line's Return and Escape, and the input-method panel.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/text_keyboard_form/text_key_frm.h"
#include "shell/registers/register_images.h"

#include "platform/code_page.h"
#include "platform/input_methods.h"
#include "tests/support/dbus_peers/private_bus.h"
#include "tests/support/forms/keys_whole.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace screen_model;
using orvex::TTextKeyFrm;

// Drives the form through clicks, typed keys, Tag and Hint, then checks what it leaves behind: the
// register image, the spoken list, CurrentSlot and the message log. TestSite answers what the form
// asks of its surroundings and holds the state both sides share, so a test can drop the link or
// swap the candidates between two clicks. The fixture prepares a text element in slot 5; tests set
// Tag or Hint first and then call show(), which brings up that entry. The layout test at the end
// builds its own site and form for each font.
class TestSite final : public orvex::TextKeySite {
public:
    ScreenModel &model() override { return *model_; }
    registers::WordImage &words() override { return *words_; }
    bool chineseUI() override { return true; }
    void speak(const QString &text) override { spoken << text; }
    // Gives the same list whatever letters are spelt, so a test decides what the candidate keys
    // offer.
    std::vector<std::string> pinyinCandidates(std::string_view) override { return candidates; }
    bool linkDownForEntries() override { return linkDown; }

    std::unique_ptr<ScreenModel> model_ = std::make_unique<ScreenModel>();
    std::unique_ptr<registers::WordImage> words_ = std::make_unique<registers::WordImage>();
    QStringList spoken;
    std::vector<std::string> candidates;
    bool linkDown = false;
};

// Appears in a name as well: the form reports the current image as NImage5 after this slot.
constexpr int kSlot = 5;

class TextKeyFormTest : public ::testing::Test {
protected:
    // Runs before each test, so an input method route set by an earlier test is replaced before
    // the next form is built.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("ZEMLOR_MESSAGE_LOG", (dir_.path() + "/messages.log").toUtf8());
        // No desktop input method is reached unless a test gives its own bus.
        platform::setInputMethodRoute({.sessionAddress = QStringLiteral("unix:path=/nonexistent/bus")});
        form = std::make_unique<TTextKeyFrm>(site, nullptr);
        ElementTable &e = site.model_->ElementTable;
        e.Kind[kSlot] = ekChText;
        // Six characters at two per word: the field covers words 30 to 32.
        e.AreaFormat[kSlot] = 6;
        e.Address[kSlot] = 30;
        // The register area stands above the two low bits, so this is area 3, the one the tests
        // read back.
        e.Flags[kSlot] = 3 << 2;
        // The first character goes into the low byte: 0x6F is "o", 0x6B is "k".
        site.words_->write(3, 30, 0x6B6F);   // "ok"
    }
    // The form goes first, while the log path and the site it was given still exist.
    void TearDown() override
    {
        form.reset();
        qunsetenv("ZEMLOR_MESSAGE_LOG");
    }
    // Gives an empty text when the file cannot be opened, so a test that expects no message passes
    // whether or not a log file was created.
    QString log() const
    {
        QFile f(dir_.path() + "/messages.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Takes the key's number from 1, while Buttons counts from 0. On the letter pages "a" is key
    // 13, so "h" is 13 + 7 = 20.
    QPushButton *key(int n) { return form->Buttons[static_cast<size_t>(n - 1)]; }

    QTemporaryDir dir_;
    TestSite site;
    std::unique_ptr<TTextKeyFrm> form;
};

// A string stored while the link is down would be drawn as the PLC's and lost at the reconnect:
// OK keeps the keyboard open with the text and the reason, and stores it once the link is back.
TEST_F(TextKeyFormTest, WhileTheLinkIsDownOkStoresNothingAndKeepsTheText)
{
    site.linkDown = true;
    form->setProperty("Tag", kSlot);
    form->show();
    click(key(20));   // "h"
    click(key(21));   // "i"
    click(form->BitBtnOK);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("hi"));
    EXPECT_EQ(site.words_->read(3, 30), 0x6B6F) << "the register keeps what the PLC has";
    EXPECT_TRUE(log().contains("caption=Orvex | text=与服务器的连接已断开，输入未被接受 ！")) << log().toStdString();

    // Nothing is typed again: the second OK has to store the text that the refusal left in the
    // entry.
    site.linkDown = false;
    click(form->BitBtnOK);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(site.words_->read(3, 30), 0x6968);
}

// Forty letters at D65090 kept 22 and the keyboard closed as if it had stored them all: it stays
// open with the reason, as the numeric keypad does, and the registers keep what they had.
TEST_F(TextKeyFormTest, ATextWhoseFieldRunsPastItsAreaKeepsTheKeyboardOpenWithTheReason)
{
    ElementTable &e = site.model_->ElementTable;
    // Forty characters need 20 words, 65090 to 65109, which is the range the message names.
    e.AreaFormat[kSlot] = 40;
    e.Address[kSlot] = 65090;
    site.words_->write(3, 65090, 0x6B6F);
    form->setProperty("Tag", kSlot);
    form->show();
    const QString forty(40, QLatin1Char('q'));
    QTest::keyClicks(form->Edit1, forty);
    ASSERT_EQ(form->Edit1->text(), forty);
    click(form->BitBtnOK);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Edit1->text(), forty) << "the text stays for the operator to shorten or cancel";
    EXPECT_EQ(site.words_->read(3, 65090), 0x6B6F);
    // The eleventh word of the field. At two letters a word, 22 letters would reach exactly this
    // far, so zero here rules out a store cut short.
    EXPECT_EQ(site.words_->read(3, 65100), 0);
    EXPECT_TRUE(log().contains("text=文本无法保存: 寄存器 65090 ~ 65109 超出其区域！")) << log().toStdString();
    // The spoken confirmation belongs to a stored entry, so a refused one must not be announced.
    EXPECT_FALSE(site.spoken.contains(QStringLiteral("您输入了:") + forty));
    click(form->BitBtnNO);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(site.words_->read(3, 65090), 0x6B6F);
}

// The keyboard is modal: with the link down the operator had to cancel it to reach Connect, and
// the text it had kept was gone. It comes back at the next opening of its element, to be stored
// once the link is back; another element's opening neither shows nor drops it.
TEST_F(TextKeyFormTest, ATextRefusedWhileTheLinkIsDownComesBackAtTheNextOpening)
{
    ElementTable &e = site.model_->ElementTable;
    constexpr int kOther = 6;
    e.Kind[kOther] = ekChText;
    e.AreaFormat[kOther] = 6;
    // Words 60 to 62, clear of the first element's 30 to 32, so the two texts cannot mix in the
    // registers.
    e.Address[kOther] = 60;
    e.Flags[kOther] = 3 << 2;
    site.words_->write(3, 60, 0x7A7A);   // "zz"
    const auto open = [&](int slot) {
        form->setProperty("Tag", slot);
        form->show();
    };

    site.linkDown = true;
    open(kSlot);
    click(key(20));   // "h"
    click(key(21));   // "i"
    click(form->BitBtnOK);
    ASSERT_TRUE(form->isVisible());
    click(form->BitBtnNO);   // to press Connect
    ASSERT_FALSE(form->isVisible());
    site.linkDown = false;

    // Opened between the refusal and the return to the first element, to show that the kept text
    // belongs to its slot.
    open(kOther);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("zz")) << "another element shows its own text";
    click(form->BitBtnNO);

    open(kSlot);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("hi"));
    click(key(15));   // "c": added to the kept text, not replacing it
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("hic"));
    click(form->BitBtnOK);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(site.words_->read(3, 30), 0x6968);
    EXPECT_EQ(site.words_->read(3, 31), 0x0063);

    site.words_->write(3, 30, 0x6B6F);   // the PLC's "ok" again
    // Without this the "c" left in word 31 would follow the "ok" and the entry would read "okc".
    site.words_->write(3, 31, 0);
    open(kSlot);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ok")) << "a stored text is not kept";
    click(form->BitBtnNO);

    // A cancel without a refusal keeps nothing either.
    open(kSlot);
    click(key(20));
    click(form->BitBtnNO);
    open(kSlot);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ok"));
    click(form->BitBtnNO);
}

TEST_F(TextKeyFormTest, ElementEntryFromShowToTheWordsWritten)
{
    form->setProperty("Tag", kSlot);   // as the screen window sets it
    form->show();
    EXPECT_EQ(form->size(), QSize(597, 291));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("请输入:    [小写]"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ok"));
    EXPECT_EQ(key(13)->text(), QStringLiteral("a"));
    // Differs from the form's slot, so the check at the end proves that the form puts its own slot
    // back.
    site.model_->CurrentSlot = 99;
    click(key(20));   // "h": the first key replaces the text
    click(key(21));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("hi"));
    // From lower case the first press leads to capitals and the second to symbols. The page names
    // are spoken on the way.
    click(form->ButtonNext);
    click(form->ButtonNext);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("请输入:    [符号]"));
    // Qt reads a single ampersand in a button's text as a shortcut mark, so the caption doubles it
    // while the key enters one.
    EXPECT_EQ(key(7)->text(), QStringLiteral("&&")) << "the button shows one ampersand";
    click(key(7));
    click(form->BitBtnOK);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(site.words_->read(3, 30), 0x6968);
    EXPECT_EQ(site.words_->read(3, 31), 0x0026);
    EXPECT_EQ(site.words_->read(3, 32), 0);
    EXPECT_EQ(site.spoken, (QStringList{"h", "i", "大写", "符号", "&", "您输入了:hi&"}));
    EXPECT_EQ(site.model_->CurrentSlot, kSlot);
    EXPECT_EQ(orvex::runtimeGlobals().CurrentImageName, QStringLiteral("NImage5"));
}

TEST_F(TextKeyFormTest, LetterMaskTakesLettersOnlyAndFreeTextGetsEveryKeyBack)
{
    ElementTable &e = site.model_->ElementTable;
    e.Kind[kSlot] = ekMonogram;
    e.AreaFormat[kSlot] = 0;
    // The entry is loaded from this text and not from the register, which still holds 0x6B6F.
    e.Text1[kSlot].assign("AB");
    form->setTag(kSlot);
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("请输入:    [大写]"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("AB"));
    EXPECT_FALSE(key(1)->isEnabled());
    EXPECT_FALSE(key(12)->isEnabled());
    EXPECT_TRUE(key(13)->isEnabled());
    EXPECT_FALSE(form->Blankey->isEnabled());
    EXPECT_FALSE(form->ButtonNext->isEnabled());
    // The third letter of the page. It replaces "AB", as the first key does in a text entry.
    click(key(15));   // "C"
    click(form->BitBtnOK);
    // Letters are stored as bits with "A" at bit 0, so "C" alone is 1 << 2 = 4. Bits 0 and 1 are
    // clear because "AB" was replaced, and nothing of the old 0x6B6F remains.
    EXPECT_EQ(site.words_->read(3, 30), 0x0004);

    // A Tag of -1 means free text: no element stands behind the entry, and Hint carries the text
    // in and out.
    form->setTag(-1);
    form->setHint(QStringLiteral("127.0.0.1"));
    form->show();
    // The same form is shown again, so the keys disabled for the mask have to be enabled anew.
    EXPECT_TRUE(key(1)->isEnabled());
    EXPECT_TRUE(form->Blankey->isEnabled());
    EXPECT_TRUE(form->ButtonNext->isEnabled());
}

TEST_F(TextKeyFormTest, FreeTextComesBackThroughHintAndCancelKeepsIt)
{
    form->setTag(-1);
    form->setHint(QStringLiteral("host"));
    form->show();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("host"));
    site.model_->CurrentSlot = 44;
    click(key(1));
    click(form->BitBtnNO);
    EXPECT_EQ(form->Hint(), QStringLiteral("host"));
    EXPECT_EQ(site.model_->CurrentSlot, 44) << "free text hands no slot back";

    form->show();
    // Puts the caret behind "host", so the digit is appended wherever show() left the caret.
    QTest::keyClick(form->Edit1, Qt::Key_End);
    QTest::keyClicks(form->Edit1, QStringLiteral("2"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Hint(), QStringLiteral("host2")) << "Return confirms the entry line";
    EXPECT_EQ(site.words_->read(3, 30), 0x6B6F) << "free text writes no register";

    form->show();
    QTest::keyClicks(form->Edit1, QStringLiteral("x"));
    // Escape acts as the cancel button does: the form closes and the "x" does not reach Hint.
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Hint(), QStringLiteral("host2"));
}

TEST_F(TextKeyFormTest, InputMethodPanelWithoutADesktopInputMethodSaysSo)
{
    form->show();
    click(form->BitBtn3);
    EXPECT_TRUE(form->Panel1->isVisible());
    EXPECT_EQ(form->ComboBox1->count(), 0);
    EXPECT_TRUE(form->InputMethodState->isVisibleTo(form.get()));
    EXPECT_EQ(form->InputMethodState->text(), QStringLiteral("桌面没有运行输入法"));
    // With an empty list there is nothing to switch to, so the button that applies the choice is
    // off.
    EXPECT_FALSE(form->Button39->isEnabled());
    EXPECT_FALSE(form->funOpenIME(QStringLiteral("Pinyin")));
    EXPECT_TRUE(log().isEmpty()) << "no input method installed is no choice";
}

TEST_F(TextKeyFormTest, InputMethodPanelListsAndSwitchesTheDesktopsIBus)
{
    // The private bus needs outside tools; where they are missing the test is skipped instead of
    // failing.
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    // Declared before the service, so the service is destroyed first and its bus outlives it.
    dbus_peers::PrivateBus bus;
    dbus_peers::FakeService ibus;
    ASSERT_TRUE(ibus.start(bus, QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/text_keyboard/peers/fake_input_methods.py"), {"ibus"}))
        << ibus.errors().toStdString();
    // Replaces the dead address from SetUp. It must come before the panel is opened, as the list
    // is filled from this bus.
    platform::setInputMethodRoute({.sessionAddress = bus.address(), .replyMs = 10000});   // slow fakes under load
    form->show();
    click(form->BitBtn3);
    ASSERT_EQ(form->ComboBox1->count(), 2) << "keyboard layouts are no input methods";
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("Intelligent Pinyin"));
    EXPECT_FALSE(form->InputMethodState->isVisibleTo(form.get()));
    click(form->Button39);
    EXPECT_FALSE(form->Panel1->isVisible());
    EXPECT_EQ(ibus.nextCall(), QStringLiteral("SetGlobalEngine libpinyin"));
    // The form and the platform call go by the displayed name, while the bus call carries the
    // engine's identifier.
    EXPECT_EQ(platform::activeInputMethod(), QStringLiteral("Intelligent Pinyin"));
    EXPECT_TRUE(form->funOpenIME(QStringLiteral("Wubi")));
    EXPECT_EQ(ibus.nextCall(), QStringLiteral("SetGlobalEngine table:wubi-jidian86"));
    // A blank name is refused without a message; the unknown name below leaves one.
    EXPECT_FALSE(form->funOpenIME(QStringLiteral(" ")));
    EXPECT_TRUE(log().isEmpty());
    EXPECT_FALSE(form->funOpenIME(QStringLiteral("Cangjie")));
    EXPECT_TRUE(log().contains(QStringLiteral("text=指定的\"Cangjie\"输入法不存在"))) << log().toStdString();
    // Closing the keyboard gives the desktop back the engine it had before.
    click(form->BitBtnNO);
    // Two switches were made, to libpinyin and to Wubi. What comes back is the engine from before
    // the first, so the second must not overwrite the remembered one.
    EXPECT_EQ(ibus.nextCall(), QStringLiteral("SetGlobalEngine xkb:us::eng"));
    EXPECT_TRUE(platform::activeInputMethod().isEmpty());
}

TEST_F(TextKeyFormTest, MaskedEntryShowsStarsAndSpeaksNothing)
{
    // The pinyin page: its letters would show in the caption, its candidates would be spoken.
    site.candidates = {platform::toCodePage(QStringLiteral("密"))};
    QString shownTitle;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    // EditFreeText returns when the entry is closed, so the clicks are queued beforehand and run
    // once its event loop turns.
    QTimer::singleShot(0, form.get(), [&] {
        echo = form->Edit1->echoMode();
        click(key(13));                                  // "a" on the lower-case page
        QTest::keyClicks(form->Edit1, QStringLiteral("7"));
        // Three presses lead from lower case over capitals and symbols to the pinyin page.
        click(form->ButtonNext);
        click(form->ButtonNext);
        click(form->ButtonNext);
        // On the pinyin page the letters begin at key 11, so "m" is key 11 + 12 = 23. Key 1 now
        // holds a candidate.
        click(key(11 + ('m' - 'a')));
        // Read before the candidate is taken, while the spelt letter still has its place in the
        // caption.
        shownTitle = form->windowTitle();
        click(key(1));                                   // the candidate
        click(form->BitBtnOK);
    });
    const QString typed = form->EditFreeText(QString(), TTextKeyFrm::Echo::Masked);
    EXPECT_EQ(echo, QLineEdit::Password);
    // One character from each source: a form key, the PC keyboard and a candidate. Masking changes
    // what is shown, not what is returned.
    EXPECT_EQ(typed, QStringLiteral("a7密"));
    EXPECT_FALSE(shownTitle.contains(QLatin1Char('m'))) << shownTitle.toStdString();
    EXPECT_TRUE(shownTitle.endsWith(QLatin1Char('*'))) << shownTitle.toStdString();
    // Covers the page names and the closing sentence too, both of which a plain entry speaks.
    EXPECT_TRUE(site.spoken.isEmpty()) << site.spoken.join(QLatin1Char(',')).toStdString();

    // The next plain entry is plain again, and speaks.
    QTimer::singleShot(0, form.get(), [&] {
        echo = form->Edit1->echoMode();
        click(form->BitBtnOK);
    });
    form->EditFreeText(QStringLiteral("host"));
    EXPECT_EQ(echo, QLineEdit::Normal);
}

TEST_F(TextKeyFormTest, PcKeyboardSpellsPinyinAndPicksCandidates)
{
    site.candidates = {platform::toCodePage(QStringLiteral("中国")), platform::toCodePage(QStringLiteral("中"))};
    form->setTag(-1);
    form->setHint(QString());
    form->show();
    for (int i = 0; i < 3; ++i)
        click(form->ButtonNext);
    ASSERT_EQ(form->keyboard().page(), 4);
    QTest::keyClicks(form->Edit1, QStringLiteral("zhong"));
    EXPECT_EQ(form->keyboard().pinyin(), "zhong");
    EXPECT_EQ(form->Edit1->text(), QString()) << "spelt letters are not typed into the entry";
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(form->keyboard().pinyin(), "zhon") << "backspace takes back a letter first";
    // While letters are spelt a digit picks a candidate, here the first, and the pick ends the
    // spelling. That is why the same key types a plain "1" next.
    QTest::keyClick(form->Edit1, Qt::Key_1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("中国"));
    QTest::keyClick(form->Edit1, Qt::Key_1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("中国1")) << "with no letters spelt a digit is typed";
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("中国"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(form->Hint(), QStringLiteral("中国"));
}

TEST_F(TextKeyFormTest, FirstTypedKeyReplacesAnElementsText)
{
    form->setProperty("Tag", kSlot);
    form->show();
    ASSERT_EQ(form->Edit1->text(), QStringLiteral("ok"));
    QTest::keyClicks(form->Edit1, QStringLiteral("4."));
    QTest::keyClick(form->Edit1, Qt::Key_Minus);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("4.-"));
    // Enter on the number pad has a key code of its own, apart from Return, and has to confirm as
    // well.
    QTest::keyClick(form->Edit1, Qt::Key_Enter);
    EXPECT_FALSE(form->isVisible());
    // "4" is 0x34 in the low byte and "." is 0x2E in the high byte; the minus belongs to the next
    // word.
    EXPECT_EQ(site.words_->read(3, 30), 0x2E34);
}

TEST(TextKeyFormLayout, EveryKeyIsWholeOnEveryPageAtDesktopFonts)
{
    // Site and form are built inside the body, so the form is laid out afresh under each font.
    forms_check::AtEachDesktopFont([] {
        TestSite site;
        site.candidates = {platform::toCodePage(QStringLiteral("温度计")), platform::toCodePage(QStringLiteral("电"))};
        TTextKeyFrm form(site, nullptr);
        form.show();
        for (int page = 1; page <= 4; ++page) {
            SCOPED_TRACE(page);
            // Checked before Next is pressed, so the page the form starts on is covered too.
            forms_check::ExpectKeysWhole(form);
            form.ButtonNext->click();
        }
        form.Buttons[11 + ('w' - 'a') - 1]->click();   // candidates of three characters on the pinyin page
        forms_check::ExpectKeysWhole(form);
        form.BitBtn3->click();
        forms_check::ExpectKeysWhole(form);
    });
}

} // namespace
