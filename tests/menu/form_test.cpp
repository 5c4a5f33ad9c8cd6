// The menu's form and its handlers on their own: no application, no window, no display. The
// controls are left as the handlers set them.

#include "files.h"

#include "menu/unit1.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <tuple>

namespace fs = std::filesystem;
using platform::TBounds;
using testsupport::InFolder;
using testsupport::TempFolder;

namespace {

// Gives each test a new form whose base folder is a temporary one, so expected paths can be built
// from Root().
class MenuForm : public testing::Test {
protected:
    void SetUp() override
    {
        // Nothing here may need a display.
        unsetenv("DISPLAY");
        // Must come before the form is made: the form takes its base folder from the current
        // folder while it is being created.
        InRoot.emplace(Temp.Path());
        Form = std::make_unique<TForm1>();
    }

    // Ends in a slash, as BaseFolder does, so a relative page path can be appended directly.
    std::string Root() const { return Temp.Path().string() + "/"; }

    // The order matters: members are destroyed from the last to the first, so the form goes before
    // the current folder is given back, and the temporary folder goes last.
    TempFolder Temp;
    std::optional<InFolder> InRoot;
    std::unique_ptr<TForm1> Form;
};

// A tuple, so that one comparison covers all four numbers.
std::tuple<int, int, int, int> Place(const platform::TControl* control)
{
    const TBounds b = control->FormBounds();
    return {b.Left, b.Top, b.Width, b.Height};
}

TEST_F(MenuForm, CreationShowsTheStartPageOfTheStartFolderAndLeavesTheStartButtonDisabled)
{
    EXPECT_EQ(Form->BaseFolder, Root());
    EXPECT_EQ(Form->CurrentTopic, 0);
    EXPECT_EQ(Form->WebBrowser1->PageFile(), Root() + "Software/main.html");
    EXPECT_FALSE(Form->Button1->Enabled());
    EXPECT_FALSE(Form->Showing());
}

TEST_F(MenuForm, ControlsHaveTheFormsPlacesInTheWindowAndOnlyTheStartButtonAndViewAreTabStops)
{
    const struct {
        const platform::TControl* control;
        std::tuple<int, int, int, int> place;
        bool tabStop;
    } controls[] = {
        {Form->BitBtn1, {8, 8, 217, 57}, false},     {Form->BitBtn2, {7, 72, 217, 57}, false},
        {Form->BitBtn3, {7, 136, 217, 57}, false},   {Form->Button1, {528, 397, 137, 33}, true},
        {Form->WebBrowser1, {233, 0, 440, 389}, true},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(Place(c.control), c.place) << c.control->Name;
        EXPECT_EQ(c.control->TabStop, c.tabStop) << c.control->Name;
        EXPECT_TRUE(c.control->Font().Bold && c.control->Font().Height == 13) << c.control->Name;
    }
}

TEST_F(MenuForm, EachTopicButtonShowsItsPageAndArmsTheStartButton)
{
    const struct {
        platform::TButton* button;
        int topic;
        const char* page;
    } clicks[] = {
        {Form->BitBtn2, 2, "Software/Trasownik/main.html"},
        {Form->BitBtn1, 1, "Software/Zoraridaradav/main.html"},
        {Form->BitBtn3, 3, "Software/Wynikator/main.html"},
    };
    for (const auto& click : clicks) {
        // Read before the click, so the check below proves exactly one page shown per click, not
        // just that the right page is there at the end.
        const int shown = Form->WebBrowser1->PagesShown();
        click.button->Click();
        EXPECT_EQ(Form->CurrentTopic, click.topic);
        EXPECT_EQ(Form->WebBrowser1->PageFile(), Root() + click.page);
        EXPECT_EQ(Form->WebBrowser1->PagesShown(), shown + 1);
        EXPECT_TRUE(Form->Button1->Enabled());
    }
}

TEST_F(MenuForm, StartButtonStartsTheProgramOfTheTopicChosenLast)
{
    // Shared with the starter, so the promise outlives this test's body if a late call comes from
    // another thread. A second start would fail, as a promise takes one value only.
    auto started = std::make_shared<std::promise<std::string>>();
    Form->ProgramStarter = [started](const std::string& path) {
        started->set_value(path);
        return 0;
    };
    // Topic 2 first, then 1: the path must be that of the later choice.
    Form->BitBtn2->Click();
    Form->BitBtn1->Click();
    Form->Button1->Click();
    std::future<std::string> path = started->get_future();
    // The wait is bounded, and the assertion leaves the test on a timeout; get() would otherwise
    // block forever if nothing was started.
    ASSERT_EQ(path.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(path.get(), Root() + "Software/Zoraridaradav/Zoraridaradav.exe");
}

}  // namespace
