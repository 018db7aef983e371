/*
 * Checks the message box made by ICreateMessageDialog and the modal calls IMessageDlg and
 * IMessageDlgPos. Most tests show the form without a modal loop, send it clicks or keys, and then
 * read its result, visibility and geometry. The modal tests queue a click first, because the call
 * returns only once the box is answered. Interface language, help handler and the NoDisplay switch
 * outlive a single test, so they are put back after use.
 */
#include "common/messagedlg.h"

#include "common/interfacelanguage.h"
#include "platform/app/nodisplay.h"
#include "platform/app/programtitle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// The test of a short text relies on there being ten buttons here, as its expected width counts
// them.
const TMsgDlgButtons allButtons{mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp, mbPopravi};

class MessageDlg : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both settings are global, so a language or help handler left behind would change the
        // results of later tests. The handler may also refer to local variables of the finished
        // test.
        setInterfaceLanguage(QString());
        setMessageDialogHelp({});
    }

    static std::unique_ptr<TMessageForm> build(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
    {
        // The caller owns the returned form; the unique_ptr deletes it at the end of the test or
        // loop step.
        std::unique_ptr<TMessageForm> form(ICreateMessageDialog(text, type, buttons));
        form->show();
        return form;
    }

    static QPushButton* button(TMessageForm& form, const char* name)
    {
        // Looks up the object name, which stays the same in both languages, unlike the caption.
        // The result is null if the box has no such button.
        return form.findChild<QPushButton*>(name);
    }
};

struct Captions {
    const char* name;
    const char* english;
    const char* slovenian;
};

// The object name is not always the English caption: "Retry" reads "&Repeat" and "Popravi" reads
// "&Edit". The ampersand marks the shortcut letter and is part of text().
const Captions captions[] = {
    {"Yes", "&Yes", "&Da"},          {"No", "&No", "&Ne"},
    {"OK", "&OK", "&OK"},            {"Cancel", "&Cancel", "&Prekliči"},
    {"Abort", "&Abort", "Pre&kini"}, {"Retry", "&Repeat", "Po&novi"},
    {"Ignore", "&Ignore", "Prez&ri"}, {"All", "A&ll", "&Vse"},
    {"Help", "&Help", "Po&moč"},     {"Popravi", "&Edit", "&Popravi"},
};

TEST_F(MessageDlg, ButtonCaptionsFollowTheInterfaceLanguage)
{
    // Only the exact text "SLO" selects Slovenian; lower case, a trailing blank or an empty value
    // gives English.
    const struct {
        const char* language;
        bool slovenian;
    } languages[] = {{"SLO", true}, {"ANG", false}, {"", false}, {"slo", false}, {"SLO ", false}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        setInterfaceLanguage(language.language);
        const auto form = build("Text", mtConfirmation, allButtons);
        for (const Captions& caption : captions) {
            QPushButton* b = button(*form, caption.name);
            ASSERT_NE(b, nullptr) << caption.name;
            EXPECT_EQ(b->text(), QString::fromUtf8(language.slovenian ? caption.slovenian : caption.english));
        }
    }
}

TEST_F(MessageDlg, EachButtonAnswersItsModalResult)
{
    // Help is left out because it does not close the box. Popravi shares result 4 with Retry, so a
    // caller that offers both cannot tell them apart by the number.
    const struct {
        const char* name;
        int result;
    } results[] = {{"Yes", 6},    {"No", 7},     {"OK", 1}, {"Cancel", 2}, {"Abort", 3},
                   {"Retry", 4},  {"Ignore", 5}, {"All", 12}, {"Popravi", 4}};
    for (const auto& expected : results) {
        SCOPED_TRACE(expected.name);
        const auto form = build("Text", mtInformation, allButtons);
        QTest::mouseClick(button(*form, expected.name), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), expected.result);
    }
}

TEST_F(MessageDlg, HelpAsksForTheDialogsHelpContextAndLeavesTheBoxOpen)
{
    // Stays empty unless the handler runs, so a missed call cannot pass for a context number.
    std::optional<int> asked;
    setMessageDialogHelp([&](int context) { asked = context; });
    const auto form = build("Text", mtInformation, {mbYes, mbHelp});
    form->setHelpContext(1234);
    QTest::mouseClick(button(*form, "Help"), Qt::LeftButton);
    EXPECT_EQ(asked, 1234);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MessageDlg, DefaultAndCancelButtons)
{
    // For Enter, OK goes before Yes, and Retry is the default when neither is there. For Esc,
    // Cancel goes before No and OK, and No before Ignore. Popravi does not become the default
    // although it returns the same number as Retry.
    const struct {
        const char* name;
        TMsgDlgButtons buttons;
        const char* defaultButton;      // nullptr: none (the focused button answers Enter)
        std::optional<int> enterResult; // Enter answers the default button
        std::optional<int> escResult;   // none: Esc leaves the box open
    } cases[] = {
        {"yes_no", {mbYes, mbNo}, "Yes", mrYes, mrNo},
        {"yes_no_cancel", {mbYes, mbNo, mbCancel}, "Yes", mrYes, mrCancel},
        {"yes_only", {mbYes}, "Yes", mrYes, std::nullopt},
        {"ok_only", {mbOK}, "OK", mrOk, mrOk},
        {"ok_beats_yes", {mbYes, mbOK}, "OK", mrOk, mrOk},
        {"ok_cancel", {mbOK, mbCancel}, "OK", mrOk, mrCancel},
        {"abort_retry_ignore", {mbAbort, mbRetry, mbIgnore}, "Retry", mrRetry, mrIgnore},
        {"no_before_ignore", {mbNo, mbIgnore}, nullptr, std::nullopt, mrNo},
        {"abort_all", {mbAbort, mbAll}, nullptr, std::nullopt, std::nullopt},
        {"popravi_is_no_retry", {mbPopravi, mbCancel}, nullptr, std::nullopt, mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = build("Text", mtConfirmation, c.buttons);
        // The default button also holds the focus, so no other button takes over Enter.
        if (c.defaultButton != nullptr) {
            EXPECT_TRUE(button(*form, c.defaultButton)->isDefault());
            EXPECT_EQ(form->focusWidget(), button(*form, c.defaultButton));
        }

        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_EQ(form->isVisible(), !c.escResult.has_value());
        if (c.escResult) {
            EXPECT_EQ(form->result(), *c.escResult);
        }

        if (c.enterResult) {
            // Esc has usually closed the first form by now, so Enter is tried on a fresh one.
            const auto again = build("Text", mtConfirmation, c.buttons);
            QTest::keyClick(again.get(), Qt::Key_Return);
            EXPECT_FALSE(again->isVisible());
            EXPECT_EQ(again->result(), *c.enterResult);
        }
    }
}

TEST_F(MessageDlg, ClosingFromTheTitleBarAnswersCancel)
{
    const auto form = build("Text", mtWarning, {mbYes});
    // A box with only Yes ignores Esc, yet closing its window works and answers mrCancel although
    // it has no Cancel button.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrCancel);
}

TEST_F(MessageDlg, MeasuresRoundToTheNearestPixel)
{
    // The expected numbers fit units of a quarter of u across and an eighth of h down, with halves
    // rounded up. For u = 7 the button width is 50 * 7 / 4 = 87.5, so 88; for h = 15 the button
    // height is 14 * 15 / 8 = 26.25, so 26.
    const struct {
        int u, h;
        TMessageMeasures expected;
    } cases[] = {
        {7, 16, {14, 16, 18, 20, 88, 28, 7}},
        {6, 13, {12, 13, 15, 16, 75, 23, 6}},
        {5, 15, {10, 15, 13, 19, 63, 26, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "x" << c.h);
        const TMessageMeasures m = messageMeasures(c.u, c.h);
        EXPECT_EQ(m.horzMargin, c.expected.horzMargin);
        EXPECT_EQ(m.vertMargin, c.expected.vertMargin);
        EXPECT_EQ(m.horzSpacing, c.expected.horzSpacing);
        EXPECT_EQ(m.vertSpacing, c.expected.vertSpacing);
        EXPECT_EQ(m.buttonWidth, c.expected.buttonWidth);
        EXPECT_EQ(m.buttonHeight, c.expected.buttonHeight);
        EXPECT_EQ(m.buttonSpacing, c.expected.buttonSpacing);
    }
}

TEST_F(MessageDlg, LayoutWrapsAtHalfTheScreenAndIndentsTheTextOnlyBesideAnIcon)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString longText = QString("Statement failed in line twelve of the script. ").repeated(40);
    for (TMsgDlgType type : {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom}) {
        SCOPED_TRACE(type);
        const auto form = build(longText, type, {mbYes, mbNo, mbCancel});
        const QFontMetrics fm(form->font());
        // The average letter width is the width of 52 letters divided by 52 in whole pixels. It
        // has to be worked out as the form does it, or the exact positions below would be off.
        const TMessageMeasures m = messageMeasures(
            fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52, fm.height());

        auto* message = form->findChild<QLabel*>("Message");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), longText);
        EXPECT_LE(message->width(), screen.width() / 2);
        // Wrapping leaves a gap smaller than the word that did not fit. "Statement failed" is
        // wider than any single word of the text, so this bound also holds for the widest line.
        EXPECT_GT(message->width(), screen.width() / 2 - fm.horizontalAdvance("Statement failed"));
        EXPECT_GE(message->height(), 3 * fm.height());
        EXPECT_EQ(message->y(), m.vertMargin);

        auto* image = form->findChild<QLabel*>("Image");
        const bool hasIcon = type != mtCustom;
        EXPECT_EQ(image != nullptr, hasIcon);
        if (hasIcon) {
            EXPECT_EQ(image->geometry(), QRect(m.horzMargin, m.vertMargin, 32, 32));
            EXPECT_FALSE(image->pixmap().isNull());
        }
        // With the 7x16 measures the text starts at 14 + 32 + 18 = 64 beside an icon and at 14
        // without one.
        const int textLeft = m.horzMargin + (hasIcon ? 32 + m.horzSpacing : 0);
        EXPECT_EQ(message->x(), textLeft);
        EXPECT_EQ(form->width(), textLeft + message->width() + m.horzMargin);
        EXPECT_EQ(form->height(), message->height() + m.buttonHeight + m.vertSpacing + 2 * m.vertMargin);

        // Buttons: one row under the text, centred, in table order.
        const int group = 3 * m.buttonWidth + 2 * m.buttonSpacing;
        // With the 7x16 measures the row is 3 * 88 + 2 * 7 = 278 pixels wide, and each button
        // starts 95 after the one before.
        int x = (form->width() - group) / 2;
        for (const char* name : {"Yes", "No", "Cancel"}) {
            EXPECT_EQ(button(*form, name)->geometry(),
                      QRect(x, message->height() + m.vertMargin + m.vertSpacing, m.buttonWidth, m.buttonHeight))
                << name;
            x += m.buttonWidth + m.buttonSpacing;
        }
        // Screen and form are halved separately, which matters for odd sizes: 800 and 301 give 400
        // - 150 = 250, while halving the difference would give 249.
        EXPECT_EQ(form->pos(), QPoint(screen.width() / 2 - form->width() / 2, screen.height() / 2 - form->height() / 2));
    }
}

TEST_F(MessageDlg, AShortTextKeepsTheIconHeightAndTheButtonRowWidth)
{
    const auto form = build("Ok?", mtConfirmation, allButtons);
    const QFontMetrics fm(form->font());
    const TMessageMeasures m = messageMeasures(
        fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52, fm.height());
    // The ten buttons are wider than the text, so they set the width; the 7x16 measures would give
    // 880 + 63 + 28 = 971.
    EXPECT_EQ(form->width(), 10 * m.buttonWidth + 9 * m.buttonSpacing + 2 * m.horzMargin);
    // One line of text is normally lower than the 32 pixel icon, so the icon then decides the
    // height of the upper part.
    EXPECT_EQ(form->height(), std::max(32, fm.height()) + m.buttonHeight + m.vertSpacing + 2 * m.vertMargin);
    EXPECT_EQ(button(*form, "Yes")->x(), m.horzMargin);
}

TEST_F(MessageDlg, CaptionIsTheProgramTitleAndTheBoxStaysOnTop)
{
    for (TMsgDlgType type : {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom}) {
        const auto form = build("Text", type, {mbOK});
        EXPECT_EQ(form->windowTitle(), programTitle());
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    EXPECT_EQ(programTitle(), "tests_common");
}

// Presses `name` in the modal box once it is up.
void pressInModalBox(const char* name, QPoint* position = nullptr)
{
    // The timer can fire only once an event loop runs, which happens inside the modal call. So
    // this must be called before the box is opened, and position must stay valid until the box has
    // closed.
    QTimer::singleShot(0, [name, position] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        if (position != nullptr)
            *position = box->pos();
        QTest::mouseClick(box->findChild<QPushButton*>(name), Qt::LeftButton);
    });
}

TEST_F(MessageDlg, ShowingModallyReturnsThePressedButtonsResult)
{
    setInterfaceLanguage("SLO");
    pressInModalBox("No");
    EXPECT_EQ(IMessageDlg("Shranim spremembe?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrNo);

    QPoint position;
    pressInModalBox("Yes", &position);
    // Zero is a real coordinate here, so the box sits at the top edge; only -1, used below, asks
    // for centring on that axis.
    EXPECT_EQ(IMessageDlgPos("Text", mtInformation, {mbYes}, 40, 0, 0), mrYes);
    EXPECT_EQ(position, QPoint(40, 0));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    pressInModalBox("OK", &position);
    EXPECT_EQ(IMessageDlgPos("Text", mtInformation, {mbOK}, -1, 25, 0), mrOk);
    EXPECT_EQ(position.y(), 25);
    // The form's width is not known here, so centring is checked loosely: the left edge of a
    // centred box lies between 0 and the middle of the screen.
    EXPECT_GT(position.x(), 0);
    EXPECT_LT(position.x(), screen.width() / 2);
}

TEST_F(MessageDlg, WithoutADisplayNothingWaitsAndTheTextIsKept)
{
    NoDisplay::clearRecorded();
    NoDisplay::setActive(true);
    struct Case {
        TMsgDlgButtons buttons;
        int answer;
    };
    // Cancel is preferred to No, and OK answers a box that has only OK. A box with only Yes gives
    // mrNone, so an unattended run does not confirm anything.
    const Case cases[] = {
        {{mbYes, mbNo, mbCancel}, mrCancel},
        {{mbYes, mbNo}, mrNo},
        {{mbOK}, mrOk},
        {{mbYes}, mrNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IMessageDlg("Commit?", mtConfirmation, c.buttons, 0), c.answer);
    // Switched off before the recorded texts are compared; they remain available until
    // clearRecorded. A wrong answer above does not end the test, so this line is still reached.
    NoDisplay::setActive(false);
    EXPECT_EQ(NoDisplay::recorded(), QStringList(4, QStringLiteral("Commit?")));
    NoDisplay::clearRecorded();
}

} // namespace
