// The menu window under Xvfb with real input, on a CD staged in a temporary folder whose programs
// are start recorders.

#include "boxes.h"
#include "files.h"
#include "forms.h"
#include "screen.h"
#include "startrecords.h"
#include "ui.h"
#include "windowhints.h"

#include "menu/unit1.h"
#include "platform/application.h"
#include "platform/fltk/windowhandle.h"
#include "platform/programstart.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using testsupport::BoxWatcher;
using testsupport::ClickAt;
using testsupport::PlaceRecorder;
using testsupport::PlaceWindowsProgram;
using testsupport::PressKey;
using testsupport::ReadStarts;
using testsupport::RunEventsFor;
using testsupport::StartRecord;
using testsupport::TempFolder;
using testsupport::WaitDrawn;
using testsupport::WaitForStarts;
using testsupport::WaitUntil;
using testsupport::Widget;
using testsupport::FormWindow;

namespace {

// A copy of the staged CD's pages and pictures in a temporary folder, the start recorder at the
// table's paths of Zoraridaradav and Trasownik, no Wynikator; the test runs from its root.
class StagedCd : public testing::Test {
protected:
    void Stage(const std::string& folderName = "Lumidor CD")
    {
        Root = Temp.Path() / folderName;
        fs::create_directories(Root);
        fs::copy(fs::path(STAGED_CD) / "Software", Root / "Software", fs::copy_options::recursive);
        PlaceRecorder(Program(1));
        PlaceRecorder(Program(2));
        InRoot.emplace(Root);
    }

    void TearDown() override
    {
        Form.reset();
        RunEventsFor(20);
    }

    fs::path Program(int topic) const
    {
        static const char* const names[] = {"", "Zoraridaradav", "Trasownik", "Wynikator"};
        return Root / "Software" / names[topic] / names[topic];
    }

    TForm1& Show()
    {
        if (!Form)
            Form = std::make_unique<TForm1>();
        Form->Show();
        EXPECT_TRUE(WaitUntil([&] { return FormWindow(*Form)->shown() && FormWindow(*Form)->visible(); }));
        WaitDrawn(*FormWindow(*Form));
        return *Form;
    }

    // A click in the middle of a button, as the user makes it.
    static void Click(const platform::TControl* control)
    {
        const Fl_Widget* button = Widget(control);
        ClickAt(button, button->w() / 2, button->h() / 2);
    }

    // Whether the view shows a page of the CD on the screen: the pages' background around the
    // text, and the heading's rule and text in their colour (the page for a file that cannot be
    // read, or a blank view, has neither).
    static bool ShowsCdPage(const platform::TWebBrowser* view)
    {
        Fl::flush();
        const testsupport::ScreenImage image = testsupport::GrabScreen(Widget(view));
        int background = 0, heading = 0;
        for (const std::uint32_t pixel : image.pixels) {
            background += pixel == 0xf4f6f8;
            heading += pixel == 0x12406e;
        }
        return background > image.width * image.height / 4 && heading > image.width;
    }

    TempFolder Temp;
    fs::path Root;
    std::optional<testsupport::InFolder> InRoot;  // back where the suite was, before Temp goes
    std::unique_ptr<TForm1> Form;
};

TEST_F(StagedCd, WindowOpensOnTheStartPageOfTheFolderItWasStartedFrom)
{
    Stage();
    Form = std::make_unique<TForm1>();
    EXPECT_EQ(Form->BaseFolder, Root.string() + "/");
    EXPECT_EQ(Form->CurrentTopic, 0);
    EXPECT_FALSE(Widget(Form->Button1)->active());
    EXPECT_EQ(Form->WebBrowser1->PageFile(), (Root / "Software/main.html").string());

    TForm1& form = Show();
    EXPECT_STREQ(FormWindow(form)->label(), "CD-ROM Content");
    EXPECT_EQ(FormWindow(form)->w(), 673);
    EXPECT_EQ(FormWindow(form)->h(), 439);
    const Fl_Widget* view = Widget(form.WebBrowser1);
    EXPECT_EQ(std::make_tuple(view->x(), view->y(), view->w(), view->h()), std::make_tuple(233, 0, 440, 389));
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    EXPECT_LE(std::abs(FormWindow(form)->x() + FormWindow(form)->w() / 2 - (x + w / 2)) + std::abs(FormWindow(form)->y() + FormWindow(form)->h() / 2 - (y + h / 2)), 2);

    // A tool window of a fixed size: a thin caption with a close box, nothing to minimise, maximise
    // or resize.
    const testsupport::WindowHints hints = testsupport::HintsOf(FormWindow(form));
    EXPECT_EQ(hints.types, std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"});
    EXPECT_EQ(hints.motifFunctions, 4 | 32) << "move and close only";
    EXPECT_EQ(std::make_tuple(hints.minWidth, hints.minHeight, hints.maxWidth, hints.maxHeight),
              std::make_tuple(673, 439, 673, 439));
    EXPECT_TRUE(WaitUntil([&] { return ShowsCdPage(form.WebBrowser1); }));
    EXPECT_EQ(form.WebBrowser1->Title(), "Lumidor – płyta prezentacyjna");
}

TEST_F(StagedCd, EveryPageShowsWithItsTitleStyleAndPictures)
{
    Stage();
    TForm1& form = Show();
    const struct {
        const platform::TControl* button;  // nullptr: the start page
        const char* page;
        const char* title;
        std::uint32_t pictureBorder;  // 0: no picture
    } pages[] = {
        {nullptr, "Software/main.html", "Lumidor – płyta prezentacyjna", 0x9aa6b4},
        {form.BitBtn1, "Software/Zoraridaradav/main.html", "Zasada działania", 0x9aa6b4},
        {form.BitBtn2, "Software/Trasownik/main.html", "Schematy pomiarowe", 0},
        {form.BitBtn3, "Software/Wynikator/main.html", "Wizualizator wyników", 0},
    };
    for (const auto& page : pages) {
        if (page.button)
            Click(page.button);
        EXPECT_EQ(form.WebBrowser1->PageFile(), (Root / page.page).string());
        EXPECT_FALSE(form.WebBrowser1->ShowsUnreadablePage()) << page.page;
        EXPECT_EQ(form.WebBrowser1->Title(), page.title);
        EXPECT_TRUE(ShowsCdPage(form.WebBrowser1)) << page.page;
        if (page.pictureBorder) {
            // The picture's frame (a style of the page), drawn around the picture.
            const auto image = testsupport::GrabScreen(Widget(form.WebBrowser1));
            int border = 0;
            for (const std::uint32_t pixel : image.pixels)
                border += pixel == page.pictureBorder;
            EXPECT_GT(border, 300) << page.page;
        }
    }
}

TEST_F(StagedCd, TopicsShowTheirPagesAndArmTheStartButtonForGood)
{
    Stage();
    TForm1& form = Show();
    const struct {
        platform::TButton* button;
        int topic;
        const char* page;
    } clicks[] = {
        {form.BitBtn2, 2, "Software/Trasownik/main.html"},
        {form.BitBtn1, 1, "Software/Zoraridaradav/main.html"},
        {form.BitBtn1, 1, "Software/Zoraridaradav/main.html"},  // the page shown is read again
        {form.BitBtn3, 3, "Software/Wynikator/main.html"},
    };
    EXPECT_FALSE(Widget(form.Button1)->active());
    for (const auto& click : clicks) {
        const int shown = form.WebBrowser1->PagesShown();
        Click(click.button);
        EXPECT_EQ(form.CurrentTopic, click.topic);
        EXPECT_TRUE(Widget(form.Button1)->active());
        EXPECT_EQ(form.WebBrowser1->PageFile(), (Root / click.page).string());
        EXPECT_EQ(form.WebBrowser1->PagesShown(), shown + 1) << click.page;
    }
}

TEST_F(StagedCd, StartButtonStartsTheProgramOfTheTopicChosenLast)
{
    Stage();
    // A disc for both systems: the Windows program beside this system's, which is started.
    PlaceWindowsProgram(Program(1).string() + ".exe");
    TForm1& form = Show();
    Click(form.BitBtn2);
    Click(form.BitBtn1);
    Click(form.Button1);

    const auto starts = WaitForStarts(Program(1), 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{Program(1).string()});
    EXPECT_EQ(starts[0].workingFolder, Root.string());
    EXPECT_TRUE(ReadStarts(Program(2)).empty());
}

// The keys: Enter (either) and Space press the focused button; Tab goes between the page and the
// start button, never to the topic buttons; Escape does not close the menu.
TEST_F(StagedCd, KeysPressTheFocusedButtonAndTabPassesTheTopicButtons)
{
    Stage();
    TForm1& form = Show();
    Click(form.BitBtn2);
    ClickAt(Widget(form.WebBrowser1), 100, 100);
    ASSERT_EQ(Fl::focus(), Widget(form.WebBrowser1));
    PressKey(FL_Tab);
    EXPECT_EQ(Fl::focus(), Widget(form.Button1));
    for (const int key : {FL_Enter, FL_KP_Enter, int(' ')})
        PressKey(key);
    EXPECT_EQ(WaitForStarts(Program(2), 3).size(), 3u);
    for (int i = 0; i < 4; ++i) {
        PressKey(FL_Tab);
        EXPECT_TRUE(Fl::focus() == Widget(form.Button1) || Fl::focus() == Widget(form.WebBrowser1));
    }
    PressKey(FL_Escape);
    EXPECT_TRUE(FormWindow(form)->visible());
}

TEST_F(StagedCd, ThreePressesStartThreeProcesses)
{
    Stage();
    TForm1& form = Show();
    Click(form.BitBtn2);
    for (int i = 0; i < 3; ++i)
        Click(form.Button1);

    const auto starts = WaitForStarts(Program(2), 3);
    ASSERT_EQ(starts.size(), 3u);
    std::set<int> pids;
    for (const StartRecord& start : starts) {
        pids.insert(start.pid);
        EXPECT_EQ(start.argv.size(), 1u);
        EXPECT_EQ(start.workingFolder, Root.string());
    }
    EXPECT_EQ(pids.size(), 3u);
}

// The start runs beside the window: while the system takes its time over it, the window goes on
// answering the user.
TEST_F(StagedCd, TheWindowAnswersWhileAProgramIsSlowToStart)
{
    Stage();
    Form = std::make_unique<TForm1>();
    std::atomic<bool> finished{false};
    std::atomic<bool> onWindowThread{false};
    const std::thread::id windowThread = std::this_thread::get_id();
    Form->ProgramStarter = [&](const std::string& path) {
        onWindowThread = std::this_thread::get_id() == windowThread;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const int result = platform::StartProgram(path);
        finished = true;
        return result;
    };
    TForm1& form = Show();
    Click(form.BitBtn2);
    const auto pressed = std::chrono::steady_clock::now();
    Click(form.Button1);
    Click(form.BitBtn1);
    EXPECT_EQ(form.CurrentTopic, 1);
    EXPECT_EQ(form.WebBrowser1->PageFile(), (Root / "Software/Zoraridaradav/main.html").string());
    EXPECT_FALSE(finished) << "the window waited for the start";
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(1500));
    ASSERT_TRUE(WaitUntil([&] { return finished.load(); }));
    EXPECT_FALSE(onWindowThread);
    EXPECT_EQ(WaitForStarts(Program(2), 1).size(), 1u) << "the topic of the press, not the one chosen since";
}

TEST_F(StagedCd, TopicWithoutItsProgramDoesNothingVisible)
{
    Stage();
    BoxWatcher boxes;
    TForm1& form = Show();
    Click(form.BitBtn3);
    Click(form.Button1);
    // Nothing to wait for: this proves that no box and no window come after all.
    RunEventsFor(500);
    EXPECT_TRUE(boxes.seen.empty());
    int windows = 0;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        ++windows;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(ReadStarts(Program(1)).empty());
    EXPECT_TRUE(ReadStarts(Program(2)).empty());
}

TEST_F(StagedCd, FromTheRootTheBaseFolderGetsNoSecondSeparatorAndAMissingPageIsNotReported)
{
    Stage();
    fs::current_path("/");
    BoxWatcher boxes;
    TForm1& form = Show();
    EXPECT_EQ(form.BaseFolder, "/");
    // There are no pages below the root: the view shows its own page for that.
    EXPECT_EQ(form.WebBrowser1->PageFile(), "/Software/main.html");
    EXPECT_TRUE(form.WebBrowser1->ShowsUnreadablePage());
    Click(form.BitBtn3);
    EXPECT_EQ(form.WebBrowser1->PageFile(), "/Software/Wynikator/main.html");
    EXPECT_TRUE(Widget(form.Button1)->active());
    RunEventsFor(100);
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(StagedCd, ClosingTheWindowEndsTheLoopButNotTheProgramsItStarted)
{
    Stage();
    setenv("START_RECORDER_LINGER_MS", "10000", 1);
    TForm1& form = Show();
    Click(form.BitBtn2);
    Click(form.Button1);
    const auto starts = WaitForStarts(Program(2), 1);
    unsetenv("START_RECORDER_LINGER_MS");
    ASSERT_EQ(starts.size(), 1u);

    Fl::add_timeout(0.1, [](void* window) { static_cast<Fl_Window*>(window)->hide(); }, FormWindow(form));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::TApplication::Instance()->Run(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(kill(starts[0].pid, 0), 0) << "the started program ended with the menu";
    kill(starts[0].pid, SIGTERM);
}

// A folder unpacked from an archive made on another system: its name is Latin-2, not UTF-8.
TEST_F(StagedCd, StartFolderWhoseNameIsNotUtf8ShowsItsPagesAndStartsItsPrograms)
{
    Stage("P\xb3yta \xa3\xf3" "d\xbc");  // "Płyta Łódź"
    TForm1& form = Show();
    EXPECT_EQ(form.BaseFolder, Root.string() + "/");
    EXPECT_EQ(form.WebBrowser1->Title(), "Lumidor – płyta prezentacyjna");
    EXPECT_TRUE(ShowsCdPage(form.WebBrowser1));
    Click(form.BitBtn2);
    EXPECT_EQ(form.WebBrowser1->Title(), "Schematy pomiarowe");
    Click(form.Button1);
    const auto starts = WaitForStarts(Program(2), 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{Program(2).string()});
}

TEST_F(StagedCd, UnreadableStartFolderIsReportedAndTheWindowStaysUsable)
{
    Stage();
    // The folder the menu is started from is removed under it: there is no base folder.
    const fs::path gone = Temp.Path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);

    BoxWatcher boxes;
    TForm1& form = Show();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "The folder of the pages is gone: " + gone.string() + ".");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Error);
    EXPECT_EQ(form.BaseFolder, gone.string() + "/");
    EXPECT_TRUE(form.WebBrowser1->ShowsUnreadablePage());

    Click(form.BitBtn2);
    ASSERT_TRUE(boxes.WaitForBoxes(2));
    EXPECT_EQ(boxes.seen[1].text, boxes.seen[0].text);
    EXPECT_EQ(form.CurrentTopic, 2);
    EXPECT_EQ(form.WebBrowser1->PageFile(), gone.string() + "/Software/Trasownik/main.html");
    EXPECT_FALSE(Widget(form.Button1)->active());  // the handler ended at the failing navigate call
    EXPECT_TRUE(FormWindow(form)->visible());
}

// The start folder removed while the menu runs (the disc taken out, the folder deleted): a topic
// click says so, and the page on the screen is the plain page of the topic that "URUCHOM >>" now
// stands for, never the page of the topic before.
TEST_F(StagedCd, StartFolderRemovedWhileRunningIsReportedAndThePageShownIsTheTopicsOwn)
{
    Stage();
    TForm1& form = Show();
    Click(form.BitBtn1);
    ASSERT_TRUE(WaitUntil([&] { return ShowsCdPage(form.WebBrowser1); }));
    ASSERT_TRUE(Widget(form.Button1)->active());

    fs::remove_all(Root);
    BoxWatcher boxes;
    Click(form.BitBtn2);
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "The folder of the pages is gone: " + Root.string() + ".");
    EXPECT_EQ(form.CurrentTopic, 2);
    EXPECT_EQ(form.WebBrowser1->PageFile(), (Root / "Software/Trasownik/main.html").string());
    EXPECT_TRUE(form.WebBrowser1->ShowsUnreadablePage());
    EXPECT_TRUE(WaitUntil([&] { return !ShowsCdPage(form.WebBrowser1); })) << "the page before is still shown";
}

// The menu's only box is its error box: answered with the mouse or any of the keys, it closes and
// the window goes on, taking the next topic's press.
TEST_F(StagedCd, TheErrorBoxAnswersToTheMouseAndTheKeys)
{
    Stage();
    const fs::path gone = Temp.Path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);

    BoxWatcher boxes;
    TForm1& form = Show();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    const struct {
        testsupport::Answer way;
        const platform::TControl* topic;
        int number;
    } cases[] = {{testsupport::AnswerByClick("OK"), form.BitBtn1, 1},
                 {testsupport::AnswerByKey("Enter", FL_Enter), form.BitBtn2, 2},
                 {testsupport::AnswerByKey("Space", ' '), form.BitBtn3, 3},
                 {testsupport::AnswerByKey("Escape", FL_Escape), form.BitBtn1, 1}};
    for (const auto& [way, topic, number] : cases) {
        SCOPED_TRACE(way.name);
        boxes.answer = [&](const platform::TOpenBox& box) { way.give(platform::fltk::WindowOf(box.window)); };
        const size_t before = boxes.seen.size();
        Click(topic);
        ASSERT_TRUE(boxes.WaitForBoxes(before + 1));
        ASSERT_TRUE(WaitUntil([] { return BoxWatcher::VisibleBoxes() == 0; }));
        EXPECT_EQ(boxes.seen.back().icon, platform::TBoxIcon::Error);
        EXPECT_EQ(form.CurrentTopic, number);
        EXPECT_TRUE(FormWindow(form)->visible());
    }
}

// Folder names that a shell would read as commands, patterns or several words.
struct FolderCase {
    const char* name;
    const char* folder;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.folder;
}

class StagedCdIn : public StagedCd, public testing::WithParamInterface<FolderCase> {};

TEST_P(StagedCdIn, StartTheTopicsProgramAndNothingElse)
{
    Stage(GetParam().folder);
    PlaceRecorder(Temp.Path() / "a");  // what a split at a blank or ";" would start instead
    TForm1& form = Show();
    EXPECT_FALSE(form.WebBrowser1->ShowsUnreadablePage());
    Click(form.BitBtn1);
    Click(form.Button1);

    const auto starts = WaitForStarts(Program(1), 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{Program(1).string()});
    // Nothing to wait for: this proves that nothing else starts, giving a shell that ran the
    // line time to run what it would have run besides.
    RunEventsFor(200);
    EXPECT_EQ(ReadStarts(Program(1)).size(), 1u);
    EXPECT_TRUE(ReadStarts(Temp.Path() / "a").empty());
    EXPECT_FALSE(fs::exists(Root / "canary"));
    EXPECT_FALSE(fs::exists(Temp.Path() / "canary"));
}

INSTANTIATE_TEST_SUITE_P(Folders, StagedCdIn,
                         testing::Values(FolderCase{"Blanks", "a b"},
                                         FolderCase{"Semicolons", "a;touch canary;b"},
                                         FolderCase{"CommandSubstitution", "a$(touch canary)"},
                                         FolderCase{"QuotesAndStar", "a'b\"c*"},
                                         FolderCase{"PolishLettersHashQuestionMark", "Płyta #1?"}),
                         [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

}  // namespace
