#include "platform/app/application.h"
#include "platform/app/nodisplay.h"
#include "platform/app/programtitle.h"
#include "platform/app/silentabort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

Application* app()
{
    return static_cast<Application*>(QCoreApplication::instance());
}

// Captures what the application would show in its error box.
class ShownErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        app()->setErrorPresenter([this](const QString& message) { shown.append(message); });
    }
    void TearDown() override { app()->setErrorPresenter({}); }

    QStringList shown;
};

struct Thrower {
    const char* name;
    std::function<void()> raise;
    std::optional<QString> shownText; // none: nothing is shown
};

const Thrower throwers[] = {
    {"runtime_error", [] { throw std::runtime_error("ORA-00942: table or view does not exist"); },
     QString("ORA-00942: table or view does not exist")},
    {"utf8_text", [] { throw std::runtime_error("Ne morem štartati procesa."); },
     QString::fromUtf8("Ne morem štartati procesa.")},
    {"silent_abort", [] { throw SilentAbort(); }, std::nullopt},
    {"not_an_std_exception", [] { throw 42; }, QString("Unknown error.")},
};

struct Delivery {
    const char* name;
    // Runs `handler` the way the event loop would and returns once it has run.
    std::function<void(const std::function<void()>& handler)> deliver;
};

const Delivery deliveries[] = {
    {"button_click",
     [](const std::function<void()>& handler) {
         QPushButton button("Run");
         QObject::connect(&button, &QPushButton::clicked, handler);
         button.show();
         QTest::mouseClick(&button, Qt::LeftButton);
     }},
    {"queued_slot",
     [](const std::function<void()>& handler) {
         QObject context;
         QMetaObject::invokeMethod(&context, handler, Qt::QueuedConnection);
         QCoreApplication::processEvents();
     }},
    {"timer_slot",
     [](const std::function<void()>& handler) {
         bool ran = false;
         QTimer::singleShot(1, [&] {
             ran = true;
             handler();
         });
         QTRY_VERIFY(ran);
     }},
};

} // namespace

TEST_F(ShownErrors, AnExceptionEndsOnlyItsHandlerAndIsShownUnlessSilent)
{
    for (const Delivery& delivery : deliveries) {
        for (const Thrower& thrower : throwers) {
            SCOPED_TRACE(std::string(delivery.name) + " / " + thrower.name);
            shown.clear();
            delivery.deliver(thrower.raise);
            if (thrower.shownText)
                EXPECT_EQ(shown, QStringList{*thrower.shownText});
            else
                EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();

            // The program keeps running: the next handler of the same kind runs normally.
            bool ranAfter = false;
            delivery.deliver([&] { ranAfter = true; });
            EXPECT_TRUE(ranAfter);
            EXPECT_EQ(shown.size(), thrower.shownText ? 1 : 0);
        }
    }
}

TEST_F(ShownErrors, AnErrorInsideTheErrorBoxIsShownToo)
{
    // A handler that runs while the first error is on screen (in the box's own event loop) and fails
    // again is reported as well, and the first box still completes.
    app()->setErrorPresenter([this](const QString& message) {
        shown.append(message);
        if (shown.size() == 1) {
            QMetaObject::invokeMethod(
                app(), [] { throw std::runtime_error("second"); }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        }
    });
    QMetaObject::invokeMethod(
        app(), [] { throw std::runtime_error("first"); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{"first", "second"}));
}

TEST(NoDisplay, TheErrorBoxIsRecordedInsteadOfShown)
{
    EXPECT_TRUE(NoDisplay::platformShowsNothing());
    NoDisplay::clearRecorded();
    NoDisplay::setActive(true);
    QMetaObject::invokeMethod(
        app(), [] { throw std::runtime_error("ORA-03113: end-of-file on communication channel"); },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();
    NoDisplay::setActive(false);
    EXPECT_EQ(NoDisplay::recorded(), QStringList{"ORA-03113: end-of-file on communication channel"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ProgramTitle, IsTheExecutableNameWithoutExtension)
{
    EXPECT_EQ(programTitle(), "tests_platform_app");
}
