// The application shell: title, floating-point masking, and the default error display.

#include "platform/appshell.h"

#include "modal.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <stdexcept>

using platform::TApplication;
using testsupport::ModalWatcher;

namespace {

// Checks how the application object names itself, masks floating-point traps and turns an
// exception leaving a handler into a critical message box. The error tests create a ModalWatcher
// before raising anything, because Guarded returns only once the box is answered, and the watcher
// both answers and records it. The application object is shared by the tests, so its count of
// unguarded errors is compared with a value read earlier, not with a fixed number.
TEST(AppShell, TitleIsTheProgramNameCutAtTheFirstDot)
{
    // The part after the last slash is cut at its first dot, then the letters after the first are
    // lowered: "TRASOWNIK.exe" becomes "TRASOWNIK", then "Trasownik". "ŁÓDŹ" needs case rules
    // beyond ASCII.
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/x/y/TRASOWNIK.exe", "Trasownik"},
        {"Zoraridaradav", "Zoraridaradav"},
        {"./cdmenu", "cdmenu"},             // the first letter keeps its case
        {"/cd/Prog.v2.exe", "Prog"},
        {"/a.b/ZORA", "Zora"},              // a dot in a folder does not count
        {"/opt/ŁÓDŹ.EXE", "Łódź"},
        {"/opt/.hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ApplicationTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title))
            << c.path;

    ASSERT_NE(TApplication::Instance(), nullptr);
    EXPECT_EQ(TApplication::Instance()->Title(), "Platform_tests");
}

TEST(AppShell, MaskingTurnsTrapsOffSoDivisionByZeroGivesInfinity)
{
    // Traps are switched on first; otherwise the zero check below would pass even if masking did
    // nothing.
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    platform::MaskFloatingPointExceptions();
    EXPECT_EQ(fegetexcept(), 0);

    // volatile keeps the compiler from working out the results itself, so the operations really
    // run under the mask.
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
    // The product would be 1e600, past the largest double of about 1.8e308, so it overflows.
    volatile double big = 1e300;
    EXPECT_TRUE(std::isinf(big * big));
}

TEST(AppShell, ErrorLeavingAGuardedHandlerIsShownAndTheProgramGoesOn)
{
    // A full stop is added when the last character sorts after '.' (0x2E): 'm' (0x6D) gets one,
    // '%' (0x25) and '.' itself do not.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Boom", "Boom."},
        {"Done.", "Done."},
        {"50%", "50%"},                     // '%' sorts before '.'
        {"Why?", "Why?."},                  // '?' sorts after '.'
        {"Nie można utworzyć pliku ż", "Nie można utworzyć pliku ż."},
    };
    for (const auto& c : cases) {
        // A new watcher for each message, so that seen holds the box of this case alone.
        ModalWatcher closer;
        TApplication::Guarded([&] { throw std::runtime_error(c.message); });
        // The box was shown and answered before Guarded returned; nothing is left open.
        ASSERT_EQ(closer.seen.size(), 1u) << c.message;
        EXPECT_EQ(ModalWatcher::VisibleBoxes(), 0);
        EXPECT_FALSE(TApplication::Instance()->ShowingError());
        EXPECT_EQ(closer.seen[0].text, QString::fromUtf8(c.shown));
        EXPECT_EQ(closer.seen[0].caption, "Platform_tests");
        EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(closer.seen[0].buttons, QMessageBox::Ok);
    }
    // The program goes on: the next handler runs, and without an error shows nothing.
    ModalWatcher closer;
    bool ran = false;
    TApplication::Guarded([&] { ran = true; });
    EXPECT_TRUE(ran);
    // Gives a box that was queued, not shown at once, time to appear before the check that there
    // is none.
    QTest::qWait(50);
    EXPECT_TRUE(closer.seen.empty());
}

TEST(AppShell, GuardedSignalHandlerAndBareEventHandlerBothReachTheDisplay)
{
    ModalWatcher closer;

    // A button's click handler wrapped with Guard, clicked with the mouse.
    QPushButton button("Generuj");
    int clicks = 0;
    // The wrapper catches the exception before it can travel through Qt's signal code.
    QObject::connect(&button, &QPushButton::clicked, &button, TApplication::Guard([&](bool) {
                         ++clicks;
                         throw std::runtime_error("'abc' is not a valid floating point value");
                     }));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closer.seen.size() == 1; }, 5000));
    EXPECT_EQ(closer.seen[0].text, "'abc' is not a valid floating point value.");

    // An event handler nobody wrapped: the application object catches it; later events still
    // arrive.
    struct Thrower : QObject {
        int events = 0;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            // The count rises before the throw, so the second event finds 2 and returns normally.
            if (++events == 1)
                throw std::runtime_error("Out of memory");
            return true;
        }
    } thrower;
    // Read after the click, so the rise of one below belongs to the thrower alone.
    const int unguarded = TApplication::Instance()->UnguardedErrors();
    // Both events are queued before the loop runs; the second arrives only if the loop outlives
    // the first one's exception.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thrower.events == 2 && closer.seen.size() == 2; }, 5000));
    EXPECT_EQ(closer.seen[1].text, "Out of memory.");
    EXPECT_EQ(TApplication::Instance()->UnguardedErrors(), unguarded + 1);
    EXPECT_EQ(clicks, 1);
}

TEST(AppShell, QueuedCallRunsInsideTheGuardAndTheLoopGoesOn)
{
    ModalWatcher closer;
    TApplication* app = TApplication::Instance();
    const int unguarded = app->UnguardedErrors();
    QObject receiver;
    bool ran = false;
    TApplication::PostGuarded(&receiver, [&] {
        ran = true;
        throw std::runtime_error("Out of memory");
    });
    EXPECT_FALSE(ran);  // queued, not run at once
    ASSERT_TRUE(closer.WaitForBoxes(1));
    EXPECT_EQ(closer.seen[0].text, "Out of memory.");
    // The guard around the queued call caught the error, so the application object's own catch did
    // not count it.
    EXPECT_EQ(app->UnguardedErrors(), unguarded);

    // The loop still runs: a later queued call and a timer arrive.
    bool later = false, timer = false;
    TApplication::PostGuarded(&receiver, [&] { later = true; });
    QTimer::singleShot(10, &receiver, [&] { timer = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later && timer; }, 5000));

    // A call whose receiver is gone by then does not run.
    bool orphan = false;
    {
        // Destroyed at the end of the block, before the event loop can deliver the call.
        QObject gone;
        TApplication::PostGuarded(&gone, [&] { orphan = true; });
    }
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(orphan);
    EXPECT_EQ(closer.seen.size(), 1u);
}

TEST(AppShell, ErrorsWhileABoxIsOpenWaitTheirTurnAndRepeatsAreDropped)
{
    int visibleAtOnce = 0;
    bool raised = false;
    ModalWatcher closer(50, [&] {
        visibleAtOnce = std::max(visibleAtOnce, ModalWatcher::VisibleBoxes());
        // The callback runs for the second box too; without this flag it would raise the three
        // errors again.
        if (!raised) {
            raised = true;
            // Raised from inside the open box's event loop.
            TApplication::Guarded([] { throw std::runtime_error("Second"); });
            // "First" is still on display and the next "Second" already waits, so both are dropped
            // and two boxes remain of four errors.
            TApplication::Guarded([] { throw std::runtime_error("First"); });
            TApplication::Guarded([] { throw std::runtime_error("Second"); });
            EXPECT_EQ(ModalWatcher::VisibleBoxes(), 1);
        }
    });
    // Returns after the waiting box was answered as well, so the checks below need no further
    // wait.
    TApplication::Guarded([] { throw std::runtime_error("First"); });

    ASSERT_EQ(closer.seen.size(), 2u);
    EXPECT_EQ(closer.seen[0].text, "First.");
    EXPECT_EQ(closer.seen[1].text, "Second.");
    EXPECT_EQ(visibleAtOnce, 1);
    EXPECT_FALSE(TApplication::Instance()->ShowingError());
}

}  // namespace
