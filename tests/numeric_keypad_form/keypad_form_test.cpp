// The numeric keypad form: what it opens with, its keys, OK and cancel, its messages and speech,
// and what it hands back to the screen window when it closes.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/registers/register_images.h"

#include "tests/support/forms/keys_whole.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace {

using namespace screen_model;
using orvex::TNumericKeyFrm;

// Plays the screen window for the form. Its fields are public so that a test can set the words,
// language and link state while the keypad is open and see what the form does with them.
class TestSite final : public orvex::KeypadSite {
public:
    ScreenModel &model() override { return *model_; }
    registers::WordImage &words() override { return *words_; }
    shell::LinkProtocols protocols() override { return protocols_; }
    bool chineseUI() override { return chinese_; }
    // Speech is collected in order, so a test can compare the whole list and also see when nothing
    // was spoken.
    void speak(const QString &text) override { spoken_ << text; }
    bool linkDownForEntries() override { return linkDown_; }

    std::unique_ptr<ScreenModel> model_ = std::make_unique<ScreenModel>();
    std::unique_ptr<registers::WordImage> words_ = std::make_unique<registers::WordImage>();
    shell::LinkProtocols protocols_{};
    bool chinese_ = false;
    bool linkDown_ = false;
    QStringList spoken_;
};

// The slot is not 0, the model's other slots stay unset, and the tests that move CurrentSlot use
// different numbers, so a mixed-up slot shows.
constexpr int kSlot = 7;

// Gives each test a fresh model, form and message log around one unsigned 16-bit element with
// limits 0 to 9999. A test changes the table first and then calls open, because the form takes the
// element's settings when it is shown.
class KeypadFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Messages of the form are read back from this log, so a test can check their text without
        // a person closing a box.
        qputenv("ZEMLOR_MESSAGE_LOG", logPath().toUtf8());
        ElementTable &e = table();
        e.Kind[kSlot] = ekRegister;
        e.Opt1[kSlot] = 1;
        e.AreaFormat[kSlot] = 0x20;   // area 2, 16 bits
        // In this table Param1 is the maximum, Param2 the minimum, Param3 the decimals, and Opt2
        // set to 1 makes the element signed.
        e.Address[kSlot] = 100;
        e.Param1[kSlot] = 9999;
        e.Param2[kSlot] = 0;
    }
    // The variable belongs to the whole process, and the folder it points into goes away with the
    // fixture.
    void TearDown() override { qunsetenv("ZEMLOR_MESSAGE_LOG"); }

    ElementTable &table() { return site.model_->ElementTable; }
    QString logPath() const { return dir_.path() + "/messages.log"; }
    // Returns an empty text when nothing has been logged yet, so a check for a message then simply
    // fails.
    QString log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Opens the keypad for the slot, as the screen window does, and returns it.
    TNumericKeyFrm &open()
    {
        // The slot must be current before the form is shown, since that is how the form learns
        // which element it edits.
        site.model_->CurrentSlot = kSlot;
        form.show();
        return form;
    }
    // Takes digits, the point and the minus only: any other character has the digit value -1,
    // which is no index into the keys.
    void press(const QString &keys)
    {
        for (QChar key : keys) {
            QPushButton *button = key == '.' ? form.Button3 : key == '-' ? form.Button10 : form.Digits[key.digitValue()];
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    void ok() { QTest::mouseClick(form.Button8, Qt::LeftButton); }

    // The form keeps a reference to the site, so the site is declared before it: members are built
    // in this order and destroyed in reverse.
    QTemporaryDir dir_;
    TestSite site;
    TNumericKeyFrm form{site, nullptr};
};

// The word 1234 and the limits 0 and 9999 all get the element's two decimals, giving 12.34 and
// 0.00~99.99.
TEST_F(KeypadFormTest, OpensWithTheValueTheRangeAndTheKeysTheElementAllows)
{
    site.words_->write(2, 100, 1234);
    table().Param3[kSlot] = 2;
    open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("请输入:"));
    EXPECT_EQ(form.size(), QSize(330, 264));
    EXPECT_EQ(form.INstr_Show->text(), QStringLiteral("12.34"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("0.00~99.99"));
    EXPECT_TRUE(form.Button3->isEnabled()) << "decimals allow the point";
    EXPECT_FALSE(form.Button10->isEnabled()) << "an unsigned element has no sign";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // With no field given the keypad stands in the middle of the screen, moved up by 100 pixels.
    EXPECT_EQ(form.pos(), QPoint((screen.width() - 330) / 2, (screen.height() - 264) / 2 - 100));
}

TEST_F(KeypadFormTest, SignedSixteenBitElementShowsTheSignedValue)
{
    table().Opt2[kSlot] = 1;
    // As a 32-bit signed number this is -32768, the lowest value of a signed 16-bit element.
    table().Param2[kSlot] = 0xFFFF8000;
    table().Param1[kSlot] = 0x7FFF;
    site.words_->write(2, 100, 65535);
    open();
    EXPECT_EQ(form.INstr_Show->text(), QStringLiteral("-1"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("-32768~32767"));
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_TRUE(form.Button10->isEnabled());
}

TEST_F(KeypadFormTest, FirstKeyReplacesTheValueAndEntriesStopAtElevenCharacters)
{
    site.words_->write(2, 100, 77);
    open();
    // The shown 77 only counts until the first key, which starts a new entry instead of adding to
    // it.
    press("5");
    EXPECT_EQ(form.INstr_Show->text(), QStringLiteral("5"));
    // The 5 leaves room for ten more characters, so the last two of these twelve digits are not
    // taken.
    press("123456789012");
    EXPECT_EQ(form.Entry(), QStringLiteral("51234567890"));
    // Button5 deletes the last character, and Button11 further down clears the whole entry.
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    EXPECT_EQ(form.Entry(), QStringLiteral("5123456789"));
    QTest::mouseClick(form.Button11, Qt::LeftButton);
    EXPECT_EQ(form.Entry(), QString());
}

TEST_F(KeypadFormTest, PointAndSignRules)
{
    table().Param3[kSlot] = 2;
    table().Opt2[kSlot] = 1;
    table().Param2[kSlot] = -9999;
    open();
    // The first point replaces the shown value with a 0 and is used up by that, so it takes a
    // second press to get the point itself.
    press(".");
    EXPECT_EQ(form.Entry(), QStringLiteral("0")) << "a point on an empty entry gives the zero first";
    press(".");
    EXPECT_EQ(form.Entry(), QStringLiteral("0."));
    // The first of these points is ignored because the entry already has one, the 5 is added, and
    // the last point is ignored for the same reason.
    press(".5.");
    EXPECT_EQ(form.Entry(), QStringLiteral("0.5")) << "one point only";
    press("-");
    EXPECT_EQ(form.Entry(), QStringLiteral("0.5")) << "the sign goes only on an empty entry";
    QTest::mouseClick(form.Button11, Qt::LeftButton);
    // The sign and nine digits make ten characters. A point would be the eleventh and last, with
    // no room for a digit behind it.
    press("-123456789");
    press(".");
    EXPECT_EQ(form.Entry(), QStringLiteral("-123456789")) << "ten characters shown: no point";
}

// The sign is refused on an entry that has characters, but the value shown at opening does not
// count as typed, so the minus replaces it.
TEST_F(KeypadFormTest, SignOnAFreshEntryReplacesTheValue)
{
    table().Opt2[kSlot] = 1;
    table().Param2[kSlot] = -50;
    site.words_->write(2, 100, 12);
    open();
    press("-4");
    EXPECT_EQ(form.Entry(), QStringLiteral("-4"));
    ok();
    EXPECT_FALSE(form.isVisible());
    // -4 in 16 bits is 65536 - 4 = 65532, or 0xFFFC.
    EXPECT_EQ(site.words_->read(2, 100), 0xFFFC);
}

TEST_F(KeypadFormTest, OkStoresTheScaledEntryAndHandsTheSlotBack)
{
    table().Param3[kSlot] = 2;
    open();
    // Drawing the screen moves the current slot and image name while the keypad is open. The form
    // must keep the slot it opened for, or the entry would go to another element.
    site.model_->CurrentSlot = 99;   // a refresh pass ran meanwhile
    orvex::runtimeGlobals().CurrentImageName = QStringLiteral("NImage99");
    press("12.345");
    ok();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(site.words_->read(2, 100), 1234) << "digits past the decimals are dropped";
    EXPECT_EQ(site.model_->CurrentSlot, kSlot);
    // On closing, the image name is set again from the keypad's own slot number, next to the slot
    // itself, so the code after the keypad goes on with the right element.
    EXPECT_EQ(orvex::runtimeGlobals().CurrentImageName, QStringLiteral("NImage7"));
}

// Stored while the link is down, the entry would be drawn as the PLC's value and be gone at the
// reconnect: the keypad keeps it and says why, and OK stores it once the link is back.
TEST_F(KeypadFormTest, WhileTheLinkIsDownOkStoresNothingAndKeepsTheEntry)
{
    // The link state is asked for at each OK, so a test can switch it while the keypad stays open.
    site.linkDown_ = true;
    open();
    press("333");
    ok();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Entry(), QStringLiteral("333")) << "what was typed is not lost";
    EXPECT_EQ(site.words_->read(2, 100), 0);
    EXPECT_TRUE(log().contains("caption=Orvex | text=The link to the server is down: the entry was not taken!")) << log().toStdString();

    // The language is also taken when the message is given, not when the form opens, so the second
    // refusal comes in Chinese.
    site.chinese_ = true;
    ok();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(log().contains("text=与服务器的连接已断开，输入未被接受 ！")) << log().toStdString();
    EXPECT_EQ(site.words_->read(2, 100), 0);

    // The same entry is stored without typing it again, which shows that the two refusals left it
    // alone.
    site.linkDown_ = false;
    ok();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(site.words_->read(2, 100), 333);
}

// Cancel leaves the register at 42 although a 9 was typed, and puts the current slot back just as
// OK does.
TEST_F(KeypadFormTest, CancelWritesNothingAndHandsTheSlotBack)
{
    site.words_->write(2, 100, 42);
    open();
    site.model_->CurrentSlot = 3;
    press("9");
    QTest::mouseClick(form.Button14, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(site.words_->read(2, 100), 42);
    EXPECT_EQ(site.model_->CurrentSlot, kSlot);
}

TEST_F(KeypadFormTest, OutOfRangeEntryIsRefusedAndTheKeypadStaysOpen)
{
    table().Param1[kSlot] = 100;
    open();
    press("101");
    ok();
    EXPECT_TRUE(form.isVisible());
    // An entry out of range is emptied, unlike one refused because the link is down, which stays
    // for another try.
    EXPECT_EQ(form.Entry(), QString());
    EXPECT_TRUE(log().contains("caption=Orvex | text=The input is not in the range!")) << log().toStdString();
    EXPECT_EQ(site.words_->read(2, 100), 0);

    // Eleven digits would wrap a 32-bit number into the range: they stay out of it.
    site.chinese_ = true;
    // This is 10 * 2^32, whose low 32 bits are 0: cut to 32 bits it would pass as a value within 0
    // to 100.
    press("42949672960");
    ok();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(log().contains("text=输入不在范围内 ！")) << log().toStdString();
    // The refused entry is already gone, so these digits start a new one, and 100 itself is still
    // allowed as the maximum.
    press("100");
    ok();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(site.words_->read(2, 100), 100);
}

TEST_F(KeypadFormTest, SixteenBitElementRefusesWhatItCannotHold)
{
    // 70000 is within this limit but above 65535, and cutting it to 16 bits would store 4464
    // without a word to the user.
    table().Param1[kSlot] = 100000;   // a range wider than the format
    open();
    press("70000");
    ok();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(log().contains("The input is not in the range!"));
    EXPECT_EQ(site.words_->read(2, 100), 0);
}

TEST_F(KeypadFormTest, ValueThatCannotBeStoredKeepsTheKeypadOpenWithTheReason)
{
    // The entry 42 passes the range check, so the refusal comes from the store itself, which finds
    // no second word for the high half.
    table().AreaFormat[kSlot] = 0x01;   // area 0, 32 bits, in the area's last word
    table().Address[kSlot] = registers::kWordsPerArea - 1;
    open();
    press("42");
    ok();
    EXPECT_TRUE(form.isVisible()) << "closing would report a value that went nowhere";
    EXPECT_TRUE(log().contains("The value cannot be stored")) << log().toStdString();
    // The low half would have fitted, but nothing is written unless both halves are.
    EXPECT_EQ(site.words_->read(0, registers::kWordsPerArea - 1), 0);
    QTest::mouseClick(form.Button14, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible()) << "cancel still closes it";
}

// An empty entry has its own message, different from the one for a number outside the limits.
TEST_F(KeypadFormTest, EmptyEntryWithoutDecimalsIsNoNumber)
{
    open();
    QTest::mouseClick(form.Button11, Qt::LeftButton);
    ok();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(log().contains("caption=Orvex | text=Set value exceeding limit!")) << log().toStdString();
}

TEST_F(KeypadFormTest, ThirtyTwoBitValueOnTheThreeRegisterFamily)
{
    table().AreaFormat[kSlot] = 0x01;   // area 0, 32 bits
    table().Param1[kSlot] = 1000000;
    // Protocol 12 selects the layout with the high word at the address and the low word two
    // further on.
    site.protocols_ = {12, 0};
    site.words_->write(0, 100, 2);
    site.words_->write(0, 102, 5);
    open();
    EXPECT_EQ(form.INstr_Show->text(), QString::number(2 * 65536 + 5)) << "high word at the address, low two on";
    // 65536 + 9029 is typed as 74565. It splits into a high word 1 and a low word 9029, and the
    // low word is stored in both following registers.
    press(QString::number(65536 + 9029));
    ok();
    EXPECT_EQ(site.words_->read(0, 100), 1);
    EXPECT_EQ(site.words_->read(0, 101), 9029);
    EXPECT_EQ(site.words_->read(0, 102), 9029);
}

// The entry -2.5 is scaled to -25 for the check against -100 and 9999, and the stored float is
// -2.5 again.
TEST_F(KeypadFormTest, FloatEntryIsStoredAsASingle)
{
    table().AreaFormat[kSlot] = 0x02;
    table().Opt2[kSlot] = 1;
    table().Param3[kSlot] = 1;
    table().Param2[kSlot] = -100;
    open();
    press("-2.5");
    ok();
    // The low word lies at the address and the high word after it, so they are joined that way
    // round before the bits are read as a float.
    const uint32_t bits = site.words_->read(0, 100) | static_cast<uint32_t>(site.words_->read(0, 101)) << 16;
    EXPECT_EQ(std::bit_cast<float>(bits), -2.5f);
}

// The same keys are tried on an open and on a masked element: the first speaks every key, while
// for the second no spoken word and no tooltip may give away the digits.
TEST_F(KeypadFormTest, KeysAreSpokenButAMaskedEntryIsNot)
{
    table().Param3[kSlot] = 1;
    table().Opt2[kSlot] = 1;
    table().Param2[kSlot] = -99;
    open();
    press("-3.");
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    QTest::mouseClick(form.Button11, Qt::LeftButton);
    EXPECT_EQ(site.spoken_, (QStringList{"负", "3", "点", "删除", "清空"}));
    // The form must be closed before it is opened again, as showing a visible form does nothing
    // and the new flag would not be read.
    form.reject();

    site.spoken_.clear();
    // The bit 0x08 in Flags masks the entry. Entry still returns the real digits, so only the
    // display is hidden.
    table().Flags[kSlot] = 0x08;
    site.words_->write(2, 100, 123);
    open();
    EXPECT_EQ(form.INstr_Show->text(), QStringLiteral("****")) << "12.3 with its decimal";
    press("45");
    EXPECT_EQ(form.INstr_Show->text(), QStringLiteral("**"));
    EXPECT_EQ(form.Entry(), QStringLiteral("45"));
    EXPECT_TRUE(form.INstr_Show->toolTip().isEmpty()) << "the entry shows nowhere";
    EXPECT_TRUE(site.spoken_.isEmpty());
}

// The form's own function must give the same results as the routine the keypad's other texts use,
// so that the value and its range are written alike.
TEST(KeypadFormatDecimal, IsTheSharedRoutine)
{
    EXPECT_EQ(TNumericKeyFrm::FormatDecimal(QStringLiteral("1234"), 2), QStringLiteral("12.34"));
    EXPECT_EQ(TNumericKeyFrm::FormatDecimal(QStringLiteral("5"), 2), QStringLiteral("0.05"));
    EXPECT_EQ(TNumericKeyFrm::FormatDecimal(QStringLiteral("-15"), 1), QStringLiteral("-1.5"));
    EXPECT_EQ(TNumericKeyFrm::FormatDecimal(QStringLiteral("7"), 0), QStringLiteral("7"));
}

} // namespace

namespace {

// With decimals an empty entry must not turn into 0, which lies within 0 to 500 and would
// overwrite the register. A second OK right after a refusal would do just that.
TEST_F(KeypadFormTest, EmptyEntryAfterARefusalWritesNothing)
{
    table().Param3[kSlot] = 1;   // with decimals an empty entry once counted as 0
    table().Param1[kSlot] = 500;
    site.words_->write(2, 100, 123);
    open();
    // With one decimal 999 scales to 9990, well above the maximum of 500.
    press("999");
    ok();
    ASSERT_TRUE(form.isVisible());
    ASSERT_EQ(form.Entry(), QString()) << "the refusal empties the entry";
    ok();
    // The Return key has to meet the same check as the OK button.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible()) << "an empty entry is no value";
    EXPECT_EQ(site.words_->read(2, 100), 123);
    EXPECT_TRUE(log().contains("Set value exceeding limit!")) << log().toStdString();
    press("4");
    ok();
    EXPECT_FALSE(form.isVisible());
    // The 4 scales to 40, and the entry after two empty confirmations works as usual.
    EXPECT_EQ(site.words_->read(2, 100), 40);
}

// One run of keys on the PC keyboard. The stored word is 77, the value set before each case,
// wherever nothing may be written.
struct TypedCase {
    const char *name;
    bool decimals;
    bool isSigned;
    QList<int> keys;
    const char *entry;      // afterwards, or nullptr once the keypad has closed
    uint16_t stored;
};

// Keys follow the same rules as the buttons: the point needs decimals and the minus a signed
// element. Two points and a 5 give 0.5, which is stored as 5, and -3 is stored as 65533 or 0xFFFD.
TEST_F(KeypadFormTest, PcKeyboardTypesAsTheKeysDo)
{
    const TypedCase cases[] = {
        {"digits replace the shown value", false, false, {Qt::Key_4, Qt::Key_2}, "42", 77},
        {"backspace deletes the last digit", false, false, {Qt::Key_4, Qt::Key_2, Qt::Key_Backspace}, "4", 77},
        {"enter confirms what was typed", false, false, {Qt::Key_1, Qt::Key_9, Qt::Key_Enter}, nullptr, 19},
        {"return confirms too", false, false, {Qt::Key_8, Qt::Key_Return}, nullptr, 8},
        {"escape cancels", false, false, {Qt::Key_5, Qt::Key_Escape}, nullptr, 77},
        {"a point with decimals", true, false, {Qt::Key_Period, Qt::Key_Period, Qt::Key_5, Qt::Key_Return}, nullptr, 5},
        {"no point without decimals", false, false, {Qt::Key_1, Qt::Key_Period, Qt::Key_2}, "12", 77},
        {"minus on a signed element", false, true, {Qt::Key_Minus, Qt::Key_3, Qt::Key_Return}, nullptr, 0xFFFD},
        {"no minus on an unsigned one", false, false, {Qt::Key_Minus, Qt::Key_3}, "3", 77},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.name);
        table().Param3[kSlot] = c.decimals ? 1 : 0;
        table().Opt2[kSlot] = c.isSigned ? 1 : 0;
        table().Param2[kSlot] = c.isSigned ? -100 : 0;
        // An earlier case may have stored its entry, so the word is set back before the form opens
        // and reads it.
        site.words_->write(2, 100, 77);
        open();
        for (const int key : c.keys)
            QTest::keyClick(&form, static_cast<Qt::Key>(key));
        if (c.entry != nullptr) {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.Entry(), QString::fromLatin1(c.entry));
            // A case that leaves the keypad open has to close it, or the next one would go on with
            // the old entry and settings.
            form.reject();
        } else {
            EXPECT_FALSE(form.isVisible());
        }
        EXPECT_EQ(site.words_->read(2, 100), c.stored);
    }
}

TEST_F(KeypadFormTest, StandsOffTheFieldItEdits)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The field lies in the middle of the screen, from 10 above to 10 below. At its usual place
    // the keypad would reach about 32 pixels below the middle (264 / 2 - 100) and cover the field.
    const QRect field(screen.center() - QPoint(40, 10), QSize(80, 20));
    // The property is set before the form is shown, because the place is chosen at that moment.
    form.setProperty("fieldRect", field);
    open();
    EXPECT_FALSE(QRect(form.pos(), form.size()).intersects(field));
    EXPECT_TRUE(screen.contains(QRect(form.pos(), form.size())));
}

TEST(KeypadFormLayout, EveryKeyIsWholeAtDesktopFonts)
{
    forms_check::AtEachDesktopFont([] {
        // Each font gets a new site and form, so sizes worked out for one font do not carry over
        // to the next.
        TestSite site;
        TNumericKeyFrm form(site, nullptr);
        site.model_->CurrentSlot = kSlot;
        form.show();
        forms_check::ExpectKeysWhole(form);
        // The form may grow for a larger font but never gets smaller than its standard 330 by 264.
        EXPECT_GE(form.width(), 330);
        EXPECT_GE(form.height(), 264);
    });
}

} // namespace
