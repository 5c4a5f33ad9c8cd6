// The generator window, driven as a user drives it: a real window under the display, real input
// through the X server (mouse, keys, drops), the file dialog answered as a user would.

#include "generator/directive.h"
#include "generator/scanplan.h"
#include "generator/unit1.h"
#include "platform/application.h"
#include "platform/fltk/filedialog.h"
#include "platform/fltk/fontfaces.h"
#include "platform/fltk/formcontrols.h"
#include "platform/fltk/windowhandle.h"

#include "boxes.h"
#include "child.h"
#include "drop.h"
#include "files.h"
#include "forms.h"
#include "outside.h"
#include "panelframes.h"
#include "screen.h"
#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tabs.H>

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

std::string Joined(const std::array<platform::TEdit*, 6>& edits)
{
    std::string texts;
    for (const platform::TEdit* edit : edits)
        texts += (texts.empty() ? "" : " ") + std::string(Widget<Fl_Input>(edit)->value());
    return texts;
}

class GeneratorWindow : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        // Count the frames the preview draws, so that tests can wait for the next ones.
        frames = std::make_unique<FrameCounter>(*form->OGLPanel_safe1);
        form->Show();
        ASSERT_TRUE(WaitUntil([&] { return FormWindow(*form)->shown() && FormWindow(*form)->visible(); }));
        // Keys go to the window under the pointer (there is no window manager to give the focus).
        MoveMouseTo(Widget<Fl_Menu_Bar>(form->MainMenu1), Widget<Fl_Menu_Bar>(form->MainMenu1)->w() - 10, 5);
        WaitSettled();
    }
    void TearDown() override
    {
        platform::fltk::AnswerFileDialogForTests = nullptr;
        form.reset();
        frames.reset();
        RunEventsFor(20);
    }

    // Until the preview is complete and the panel rests.
    void WaitSettled() { ASSERT_TRUE(frames->WaitResting()) << "the preview did not settle"; }

    // The preview as it is on the screen.
    ScreenImage Preview()
    {
        WaitSettled();
        return GrabScreen(Widget(form->OGLPanel_safe1));
    }

    static int CountPixels(const ScreenImage& image, std::uint32_t colour)
    {
        return int(std::count(image.pixels.begin(), image.pixels.end(), colour));
    }

    // Clicks into the edit, selects all of it and types the text over it.
    void Type(const platform::TEdit* control, const std::string& text)
    {
        Fl_Input* edit = Widget<Fl_Input>(control);
        ClickAt(edit, edit->w() / 2, edit->h() / 2);
        ASSERT_EQ(Fl::focus(), edit);
        PressKey('a', /*ctrl=*/true);
        if (text.empty())
            PressKey(FL_BackSpace);
        else
            TypeText(text);
        ASSERT_EQ(std::string(edit->value()), text);
    }

    void Click(const platform::TControl* control)
    {
        const Fl_Widget* button = Widget(control);
        ClickAt(button, button->w() / 2, button->h() / 2);
    }

    // Clicks the tab's caption.
    void ChooseTab(int index)
    {
        Fl_Widget* sheet = Widget<Fl_Tabs>(form->PageControl1)->child(index);
        Fl_Tabs* tabs = Widget<Fl_Tabs>(form->PageControl1);
        for (int x = 2; x < tabs->w(); x += 4)
            if (tabs->which(tabs->x() + x, tabs->y() + 8) == sheet) {
                ClickAt(tabs, x + 4, 8);
                break;
            }
        ASSERT_EQ(tabs->value(), sheet);
    }

    // Opens the mode's list with a click and picks the item with the keys.
    void ChooseMode(const platform::TComboBox* control, int index)
    {
        const Fl_Choice* mode = Widget<Fl_Choice>(control);
        WhenMenuOpens([index] {
            PressKey(index == 0 ? FL_Up : FL_Down);
            PressKey(FL_Enter);
        });
        Click(control);
        ASSERT_TRUE(WaitUntil([&] { return mode->value() == index; })) << mode->value();
    }

    // "Plik" > "Zapisz" and "Plik" > "Otwórz" with the menu's Alt letters.
    void ChooseFromMenu(char letter)
    {
        // The keys go to the window under the pointer.
        MoveMouseTo(Widget<Fl_Menu_Bar>(form->MainMenu1), Widget<Fl_Menu_Bar>(form->MainMenu1)->w() - 10, 5);
        WhenMenuOpens([letter] { PressKey(letter); });
        PressKey('p', false, /*alt=*/true);
    }
    void ChooseSave() { ChooseFromMenu('z'); }
    void ChooseOpen() { ChooseFromMenu('o'); }


    std::array<platform::TEdit*, 6> LightEdits() const
    {
        return {form->Edit9, form->Edit10, form->Edit11, form->Edit12, form->Edit13, form->Edit14};
    }
    std::array<platform::TEdit*, 6> SensorEdits() const
    {
        return {form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit6, form->Edit7};
    }

    std::string Text() const { return DirectiveText(*form->SunScan, *form->SensorScan, form->DecimalSeparator); }

    // Waits for the work beside the window and for what waited for it.
    bool WaitIdle(int timeoutMs = 30000)
    {
        return WaitUntil([&] { return !form->Building() && !form->Saving.Running(); }, timeoutMs);
    }

    BoxWatcher boxes;
    TempFolder folder;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FrameCounter> frames;
};

TEST_F(GeneratorWindow, StartsWithTheStartingGridsAndLayout)
{
    EXPECT_STREQ(FormWindow(*form)->label(), "Generator Przebiegów");
    const int menu = TForm1::MenuHeight;
    EXPECT_EQ(FormWindow(*form)->w(), 404);
    EXPECT_EQ(FormWindow(*form)->h(), menu + 576);
    EXPECT_EQ(FormWindow(*form)->x(), 193);
    EXPECT_EQ(FormWindow(*form)->y(), 111);
    struct Place {
        const char* name;
        Fl_Widget* control;
        int x, y, w, h;
    } const places[] = {
        {"Panel1", Widget(form->Panel1), 0, menu, 404, 189},
        {"PageControl1", Widget<Fl_Tabs>(form->PageControl1), 1, menu + 1, 402, 187},
        {"OGLPanel_safe1", Widget(form->OGLPanel_safe1), 0, menu + 189, 404, 387},
        // Within the tab page, whose client area starts inside the page control's border.
        {"ComboBox1", Widget<Fl_Choice>(form->ComboBox1), 5 + 8, menu + 25 + 8, 89, 22},
        {"GroupBox4", Widget(form->GroupBox4), 5, menu + 25 + 56, 393, 97},
        {"Edit9", Widget<Fl_Input>(form->Edit9), 5 + 24, menu + 25 + 56 + 32, 137, 22},
        {"Edit14", Widget<Fl_Input>(form->Edit14), 5 + 272, menu + 25 + 56 + 56, 57, 22},
        {"Label12", Widget(form->Label12), 5 + 176, menu + 25 + 56 + 16, 112, 14},
        {"GroupBox3", Widget(form->GroupBox3), 5, menu + 25 + 56, 121, 49},
        {"Edit8", Widget<Fl_Input>(form->Edit8), 5 + 56, menu + 25 + 56 + 16, 57, 22},
        {"Button2", Widget(form->Button2), 5 + 256, menu + 25 + 32, 137, 25},
        {"Button1", Widget(form->Button1), 5 + 256, menu + 25 + 32, 137, 25},
    };
    for (const Place& p : places) {
        EXPECT_EQ(p.control->x(), p.x) << p.name;
        EXPECT_EQ(p.control->y(), p.y) << p.name;
        EXPECT_EQ(p.control->w(), p.w) << p.name;
        EXPECT_EQ(p.control->h(), p.h) << p.name;
    }
    const Fl_Font font = platform::ToolkitFont("Courier New", false);
    for (Fl_Widget* control : {Widget(form->Label9), Widget(form->Button2), Widget(form->GroupBox4)}) {
        EXPECT_EQ(control->labelfont(), font);
        EXPECT_EQ(control->labelsize(), 11);
    }
    EXPECT_EQ(Widget<Fl_Input>(form->Edit9)->textfont(), font);
    EXPECT_STREQ(Widget(form->TabSheet1)->label(), "Światło");
    EXPECT_STREQ(Widget(form->TabSheet2)->label(), "Sensor");
    EXPECT_EQ(Widget<Fl_Tabs>(form->PageControl1)->value(), Widget(form->TabSheet1));
    for (Fl_Choice* combo : {Widget<Fl_Choice>(form->ComboBox1), Widget<Fl_Choice>(form->ComboBox2)}) {
        EXPECT_EQ(combo->value(), 0);
        EXPECT_STREQ(combo->text(0), "Klasyczny");
        EXPECT_STREQ(combo->text(1), "Losowy");
    }
    EXPECT_EQ(Joined(LightEdits()), "20 -80 80 10 0 180");
    EXPECT_EQ(Joined(SensorEdits()), "20 -80 80 10 0 180");
    EXPECT_STREQ(Widget<Fl_Input>(form->Edit8)->value(), "200");
    EXPECT_STREQ(Widget(form->Button2)->label(), "Generuj");
    EXPECT_TRUE(Widget(form->GroupBox4)->visible());
    EXPECT_FALSE(Widget(form->GroupBox3)->visible());
    EXPECT_STREQ(MenuItem(form->Plik1)->label(), "&Plik");
    EXPECT_STREQ(MenuItem(form->Otworz1)->label(), "&Otwórz");
    EXPECT_EQ(MenuItem(form->Otworz1)->shortcut(), FL_CTRL + 'o');
    EXPECT_STREQ(MenuItem(form->Zapisz1)->label(), "&Zapisz");
    EXPECT_EQ(MenuItem(form->Zapisz1)->shortcut(), 0);
    EXPECT_TRUE(form->SunScan->empty() && form->SensorScan->empty());
}

TEST_F(GeneratorWindow, GeneratesTheScanOfTheTabInFront)
{
    Type(form->Edit9, "3");
    Click(form->Button2);
    EXPECT_EQ(form->SunScan->size(), 30u);
    EXPECT_TRUE(form->SensorScan->empty());

    ChooseTab(1);
    Click(form->Button1);
    EXPECT_EQ(form->SensorScan->size(), 200u);
    EXPECT_EQ(form->SunScan->size(), 30u);
}

TEST_F(GeneratorWindow, KeyboardReachesEveryControlInTheFormsOrder)
{
    // Tab from the mode goes through the visible grid to "Generuj", which Enter and Space press.
    ClickAt(Widget<Fl_Input>(form->Edit9), 5, 5);
    Fl::focus(Widget<Fl_Choice>(form->ComboBox1));
    std::vector<Fl_Widget*> order;
    for (int i = 0; i < 7; ++i) {
        PressKey(FL_Tab);
        order.push_back(Fl::focus());
    }
    std::vector<Fl_Widget*> expected;
    for (const platform::TControl* control : std::initializer_list<const platform::TControl*>{
             form->Edit9, form->Edit10, form->Edit11, form->Edit12, form->Edit13, form->Edit14, form->Button2})
        expected.push_back(Widget(control));
    EXPECT_EQ(order, expected);
    // From the last control Tab goes round to the first; with no control focused, it starts there.
    PressKey(FL_Tab);
    EXPECT_EQ(Fl::focus(), Widget<Fl_Choice>(form->ComboBox1));
    Fl::focus(nullptr);
    PressKey(FL_Tab);
    EXPECT_EQ(Fl::focus(), Widget<Fl_Choice>(form->ComboBox1));
    Fl::focus(Widget(form->Button2));
    PressKey(FL_Enter);
    EXPECT_EQ(form->SunScan->size(), 200u);
    PressKey(FL_Escape);
    EXPECT_TRUE(FormWindow(*form)->visible()) << "Escape closed the window";
    Type(form->Edit9, "2");
    Fl::focus(Widget(form->Button2));
    PressKey(' ');
    EXPECT_EQ(form->SunScan->size(), 20u);
}

TEST_F(GeneratorWindow, RandomModeMakesARandomSchemeOverTheGridsRegion)
{
    ChooseMode(form->ComboBox1, 1);
    EXPECT_TRUE(Widget(form->GroupBox3)->visible());
    EXPECT_FALSE(Widget(form->GroupBox4)->visible());
    EXPECT_STREQ(Widget<Fl_Input>(form->Edit8)->value(), "200");
    Click(form->Button2);
    // "Liczba" positions over the hidden grid's tilts and turns, as the command line makes them.
    TLicz expected;
    PlanScan(true, "200", {"", "-80", "80", "", "0", "180"}, form->DecimalSeparator).Build(expected);
    EXPECT_EQ(DirectiveText(*form->SunScan, {}, '.'), DirectiveText(expected, {}, '.'));

    // The other tab keeps its own mode.
    ChooseTab(1);
    EXPECT_EQ(Widget<Fl_Choice>(form->ComboBox2)->value(), 0);
    Click(form->Button1);
    TLicz grid;
    GenerateScan(grid, {"20", "-80", "80", "10", "0", "180"}, '.');
    EXPECT_EQ(DirectiveText(*form->SensorScan, {}, '.'), DirectiveText(grid, {}, '.'));

    // A count that is not one: the error box, naming the tab, and the scan stays.
    ChooseTab(0);
    Type(form->Edit8, "sporo");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Światło: 'sporo' is not a valid floating point value.");
    Type(form->Edit8, "0");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(2));
    EXPECT_EQ(boxes.seen[1].text, "Światło: 'Liczba' must be from 1 to 2147483647.");
    EXPECT_EQ(DirectiveText(*form->SunScan, {}, '.'), DirectiveText(expected, {}, '.'));
    // On the other tab, a region too small for the count, found once its positions are placed
    // beside the window.
    ChooseTab(1);
    Type(form->Edit3, "30");
    Type(form->Edit4, "30.5");
    Type(form->Edit6, "40");
    Type(form->Edit7, "40.5");
    ChooseMode(form->ComboBox2, 1);
    Type(form->Edit1, "1259");
    Click(form->Button1);
    ASSERT_TRUE(boxes.WaitForBoxes(3));
    EXPECT_EQ(boxes.seen[2].text, "Sensor: 'Liczba' is too large for the region: its positions would lie closer "
                                  "than a hundredth of a degree.");
    EXPECT_EQ(DirectiveText(*form->SensorScan, {}, '.'), DirectiveText(grid, {}, '.'));
    ChooseMode(form->ComboBox2, 0);
    ChooseTab(0);

    ChooseMode(form->ComboBox1, 0);
    EXPECT_TRUE(Widget(form->GroupBox4)->visible());
    EXPECT_FALSE(Widget(form->GroupBox3)->visible());
    EXPECT_STREQ(Widget<Fl_Input>(form->Edit9)->value(), "20");
}

TEST_F(GeneratorWindow, UnreadableTextShowsTheErrorAndKeepsTheScan)
{
    Click(form->Button2);
    ASSERT_EQ(form->SunScan->size(), 200u);
    Type(form->Edit9, "5");
    Type(form->Edit12, " 1x ");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "' 1x ' is not a valid floating point value.");
    EXPECT_EQ(boxes.seen[0].caption, "Trasownik");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Error);
    EXPECT_EQ(form->SunScan->size(), 200u);

    Type(form->Edit12, "0");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(2));
    EXPECT_EQ(boxes.seen[1].text, "'Liczba poziomych' must be from 1 to 2147483520.");
    EXPECT_EQ(form->SunScan->size(), 200u);
    EXPECT_EQ(platform::TApplication::Instance()->UnguardedErrors(), 0);
}

TEST_F(GeneratorWindow, NumbersUseTheLocalesSeparator)
{
    struct Case {
        const char* locale;
        char separator;
        const char* tilt;
    } const cases[] = {{"pl_PL.UTF-8", ',', "-12,5"}, {"C.UTF-8", '.', "-12.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        form = std::make_unique<TForm1>();
        form->Show();
        ASSERT_TRUE(WaitUntil([&] { return FormWindow(*form)->visible(); }));
        WaitDrawn(*FormWindow(*form));
        EXPECT_EQ(form->DecimalSeparator, c.separator);
        Type(form->Edit10, c.tilt);
        Click(form->Button2);
        EXPECT_TRUE(boxes.seen.empty());
        ASSERT_EQ(form->SunScan->size(), 200u);
        EXPECT_EQ(form->SunScan->front().Vertical, float((90 - 12.5) / 180));
    }
    setenv("LC_ALL", "C.UTF-8", 1);
}

TEST_F(GeneratorWindow, ResizingStretchesTheGridAndKeepsTheButtonsRight)
{
    const int groupW = Widget(form->GroupBox4)->w(), buttonX = Widget(form->Button2)->x(), panelH = Widget(form->OGLPanel_safe1)->h();
    const int gap = Widget(form->TabSheet1)->x() + Widget(form->TabSheet1)->w() - (Widget(form->Button2)->x() + Widget(form->Button2)->w());
    FormWindow(*form)->size(FormWindow(*form)->w() + 100, FormWindow(*form)->h() + 50);
    EXPECT_EQ(Widget(form->GroupBox4)->w(), groupW + 100);
    EXPECT_EQ(Widget(form->Button2)->x(), buttonX + 100);
    EXPECT_EQ(Widget(form->TabSheet1)->x() + Widget(form->TabSheet1)->w() - (Widget(form->Button2)->x() + Widget(form->Button2)->w()), gap);
    EXPECT_EQ(Widget<Fl_Input>(form->Edit9)->w(), 137) << "the grid's edits keep their size";
    EXPECT_EQ(Widget(form->Panel1)->h(), 189);
    EXPECT_EQ(Widget(form->OGLPanel_safe1)->w(), 504);
    EXPECT_EQ(Widget(form->OGLPanel_safe1)->h(), panelH + 50);
    // The other tab's controls follow too.
    EXPECT_EQ(Widget(form->GroupBox1)->w(), groupW + 100);
    EXPECT_EQ(Widget(form->Button1)->x(), buttonX + 100);
}

TEST_F(GeneratorWindow, PreviewPicture)
{
    const std::uint32_t white = 0xFFFFFF, disc = 0xF2F2FF, black = 0;
    ScreenImage image = Preview();
    const int cx = image.width / 2, cy = image.height / 2;
    EXPECT_EQ(image.Pixel(2, 2), white);
    EXPECT_EQ(image.Pixel(cx + 40, cy - 40), disc);
    // The mark runs from the centre straight down.
    const std::uint32_t mark = image.Pixel(cx, cy + 60);
    EXPECT_NEAR(int(mark >> 16), 128, 2);
    EXPECT_NEAR(int((mark >> 8) & 0xFF), 51, 2);
    EXPECT_EQ(CountPixels(image, black), 0);

    Click(form->Button2);
    image = Preview();
    const int points = CountPixels(image, black);
    EXPECT_GT(points, 200);
    // Turn 0 with tilt 80 lies straight up, 80/90 of the radius from the centre.
    const int radius = int(std::lround(image.height / 2 / 1.0355 * 80 / 90));
    EXPECT_EQ(image.Pixel(cx, cy - radius), black);

    // The sensor tab's scan is still empty: the disc and the mark alone.
    ChooseTab(1);
    EXPECT_EQ(CountPixels(Preview(), black), 0);
    ChooseTab(0);
    EXPECT_EQ(CountPixels(Preview(), black), points);
}

TEST_F(GeneratorWindow, UntouchedPreviewRestsAndEachChangeShowsInTheNextFrame)
{
    // What each frame showed: the tab in front, the scan's length and the panel's size.
    struct Shown {
        int tab;
        size_t steps;
        TPixelSize size;
    };
    std::vector<Shown> drawn;
    FrameCounter seen(*form->OGLPanel_safe1, [&] {
        const int tab = Widget<Fl_Tabs>(form->PageControl1)->value() == Widget(form->TabSheet1) ? 0 : 1;
        drawn.push_back({tab, (tab == 0 ? form->SunScan : form->SensorScan)->size(),
                         form->OGLPanel_safe1->ClientPixels()});
    });
    ASSERT_TRUE(frames->WaitQuiet()) << "an untouched window goes on drawing";

    // The pointer is put in place and pressed first: that is input, which wakes the panel too,
    // and the change comes with the release.
    const auto aim = [](Fl_Widget* target, int x, int y) {
        return [=] {
            MoveMouseTo(target, x, y);
            PressButton();
        };
    };
    const auto click = [] { ReleaseButton(); };
    int sensorTabX = 0;
    Fl_Tabs* tabs = Widget<Fl_Tabs>(form->PageControl1);
    for (int x = 2; x < tabs->w() && !sensorTabX; x += 4)
        if (tabs->which(tabs->x() + x, tabs->y() + 8) == Widget(form->TabSheet2))
            sensorTabX = x + 4;
    struct Change {
        const char* what;
        std::function<void()> aim;
        std::function<void()> make;
        std::function<bool(const Shown&)> shown;
    } const changes[] = {
        {"Generuj pressed", aim(Widget(form->Button2), 20, 10), click, [](const Shown& s) { return s.steps == 200; }},
        {"the other tab chosen", aim(tabs, sensorTabX, 8), click,
         [](const Shown& s) { return s.tab == 1 && s.steps == 0; }},
        {"a tab chosen with the keys", [&] { Fl::focus(Widget<Fl_Tabs>(form->PageControl1)); }, [] { PressKey(FL_Left); },
         [](const Shown& s) { return s.tab == 0 && s.steps == 200; }},
        {"a resize", [] {}, [&] { FormWindow(*form)->size(FormWindow(*form)->w() + 30, FormWindow(*form)->h() + 20); },
         [](const Shown& s) { return s.size == TPixelSize{434, 407}; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.aim();
        ASSERT_TRUE(frames->WaitResting());
        const size_t before = drawn.size();
        change.make();
        ASSERT_TRUE(WaitUntil([&] { return drawn.size() > before; })) << "no frame";
        EXPECT_TRUE(change.shown(drawn[before])) << "the next frame did not show it";
        ASSERT_TRUE(frames->WaitQuiet()) << "the window goes on drawing after the change";
    }
    // A redraw that comes back at intervals, from the start or from any change, shows here.
    EXPECT_TRUE(frames->NoFrameFor(1500)) << "the window left alone goes on drawing";
}

TEST_F(GeneratorWindow, PreviewWithoutHeightRaisesNoError)
{
    Click(form->Button2);
    FormWindow(*form)->size(FormWindow(*form)->w(), FormWindow(*form)->h() - Widget(form->OGLPanel_safe1)->h());
    ASSERT_TRUE(WaitUntil([&] { return Widget(form->OGLPanel_safe1)->h() == 0; }));
    RunEventsFor(200);
    EXPECT_TRUE(boxes.seen.empty());
    FormWindow(*form)->size(404, FormWindow(*form)->h() + 200);
    ASSERT_TRUE(WaitUntil([&] { return Widget(form->OGLPanel_safe1)->h() == 200; }));
    EXPECT_GT(CountPixels(Preview(), 0), 0);
    EXPECT_TRUE(boxes.seen.empty());
}

// Holds the process's address space full: the limit is set just above what is mapped, and
// whatever the heap can still give is taken, down to small pieces. Everything goes back, and the
// limit is lifted, when it ends.
class MemoryExhausted {
public:
    MemoryExhausted()
    {
        m_blocks.reserve(1 << 22);
        getrlimit(RLIMIT_AS, &m_before);
        const rlimit tight{MappedBytes() + (4 << 20), m_before.rlim_max};
        setrlimit(RLIMIT_AS, &tight);
        for (size_t size = 1 << 20; size >= 16; size /= 4)
            while (m_blocks.size() < m_blocks.capacity())
                if (void* block = std::malloc(size))
                    m_blocks.push_back(block);
                else
                    break;
    }
    ~MemoryExhausted()
    {
        for (void* block : m_blocks)
            std::free(block);
        setrlimit(RLIMIT_AS, &m_before);
    }
    MemoryExhausted(const MemoryExhausted&) = delete;
    MemoryExhausted& operator=(const MemoryExhausted&) = delete;

private:
    rlimit m_before{};
    std::vector<void*> m_blocks;
};

TEST_F(GeneratorWindow, RunningOutOfMemoryIsReportedAndTheWindowStays)
{
    Click(form->Button2);
    ASSERT_EQ(form->SunScan->size(), 200u);
    WaitSettled();
    Type(form->Edit9, "30");
    Fl::focus(Widget(form->Button2));
    const int unguarded = platform::TApplication::Instance()->UnguardedErrors();
    {
        MemoryExhausted exhausted;
        // "Generuj" with every byte taken: the new scan cannot be had, and the report must not
        // need what ran out.
        Widget(form->Button2)->do_callback();
    }
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Out of memory.");
    EXPECT_EQ(platform::TApplication::Instance()->UnguardedErrors(), unguarded);
    EXPECT_EQ(form->SunScan->size(), 200u);
    // The window goes on as before.
    EXPECT_TRUE(FormWindow(*form)->visible());
    Click(form->Button2);
    EXPECT_EQ(form->SunScan->size(), 300u);
    WaitSettled();
}

class SavingWindow : public GeneratorWindow {
protected:
    // Both scans generated: the light arm's starting grid, the sensor's with `sensorTilts`.
    void GenerateBoth(const std::string& sensorTilts = "20")
    {
        Click(form->Button2);
        ChooseTab(1);
        Type(form->Edit2, sensorTilts);
        Click(form->Button1);
        ASSERT_FALSE(form->SunScan->empty());
        ASSERT_FALSE(form->SensorScan->empty());
    }
};

TEST_F(SavingWindow, SavesBothScansWithTheDefaultExtension)
{
    GenerateBoth("7");
    std::string offered, filter;
    AnswerFileDialog(folder / "schemat", &offered, &filter);
    ChooseSave();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(filter, "*.dyr");
    EXPECT_EQ(ReadFile(folder / "schemat.dyr"), Text());

    // The next time the same path is offered, and an existing file is replaced without asking.
    Type(form->Edit2, "2");
    Click(form->Button1);
    AnswerFileDialog(folder / "schemat.dyr", &offered);
    ChooseSave();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(offered, (folder / "schemat.dyr").string());
    EXPECT_EQ(ReadFile(folder / "schemat.dyr"), Text());
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(SavingWindow, TheTypedNameIsTheFilesNameQuotesIncluded)
{
    GenerateBoth();
    WriteFile(folder / "best.dyr", "unrelated");
    // Quotes are no list of names, "~" no home folder, "$HOME" no variable: the characters.
    for (const std::string typed : {"my \"best\" view.dyr", "~my $HOME.dyr"}) {
        SCOPED_TRACE(typed);
        // The dialog opens in the folder of the file last saved; the name is typed into its own
        // field, key by key, over the name offered, and confirmed with Enter.
        form->SaveDialog1.FileName = folder / "schemat.dyr";
        AnswerFileDialog(typed);
        ChooseSave();
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_TRUE(ReadFile(folder / typed) == Text());
        EXPECT_EQ(form->SaveDialog1.FileName, (folder / typed).string());
    }
    EXPECT_EQ(ReadFile(folder / "best.dyr"), "unrelated");
}

TEST_F(SavingWindow, CancelledDialogWritesNothingAndAnEmptyScanAsksForNoName)
{
    Click(form->Button2);
    bool asked = false;
    platform::fltk::AnswerFileDialogForTests = [&](Fl_File_Chooser& chooser) {
        asked = true;
        chooser.hide();
    };
    ChooseSave();
    RunEventsFor(100);
    EXPECT_FALSE(asked) << "the sensor's scan is empty";

    ChooseTab(1);
    Click(form->Button1);
    platform::fltk::AnswerFileDialogForTests = [&](Fl_File_Chooser&) {
        asked = true;
        RunEventsFor(50);
        PressKey(FL_Escape);
    };
    ChooseSave();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(SavingWindow, LargeRandomSchemeIsMadePreviewedAndSavedWhileTheWindowAnswers)
{
    ChooseMode(form->ComboBox1, 1);
    Type(form->Edit8, "100000");
    // Keys go into an edit of the other tab while the positions are placed and put in order.
    Fl::focus(Widget<Fl_Input>(form->Edit13));
    Widget<Fl_Input>(form->Edit13)->position(Widget<Fl_Input>(form->Edit13)->size());
    Widget(form->Button2)->do_callback();
    EXPECT_TRUE(form->Building());
    int typed = 0;
    while (form->Building() && typed < 3000) {
        ++typed;
        SendKeyNow('7');
        RunEventsFor(20);
    }
    ASSERT_TRUE(WaitIdle(60000));
    EXPECT_GT(typed, 0);
    const std::string allTyped = "0" + std::string(typed, '7');
    EXPECT_TRUE(WaitUntil([&] { return std::string(Widget<Fl_Input>(form->Edit13)->value()) == allTyped; })) << Widget<Fl_Input>(form->Edit13)->value();
    ASSERT_EQ(form->SunScan->size(), 100000u);
    WaitSettled();
    EXPECT_TRUE(form->PreviewComplete());

    ChooseTab(1);
    Click(form->Button1);
    AnswerFileDialog(folder / "losowy.dyr");
    ChooseSave();
    ASSERT_TRUE(WaitIdle());
    TLicz expected;
    PlanScan(true, "100000", {"", "-80", "80", "", "0", "180"}, form->DecimalSeparator).Build(expected);
    EXPECT_TRUE(ReadFile(folder / "losowy.dyr") == DirectiveText(expected, *form->SensorScan, form->DecimalSeparator));
}

TEST_F(SavingWindow, StalledReaderStopsNeitherTheWindowNorGenerating)
{
    // About 500 KB of text: more than a pipe holds.
    Type(form->Edit9, "200");
    Type(form->Edit12, "100");
    Click(form->Button2);
    ChooseTab(1);
    Click(form->Button1);
    const std::string expected = Text();
    ASSERT_GT(expected.size(), 400000u);

    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StalledReader reader(pipe);
    AnswerFileDialog(pipe);
    ChooseSave();
    ASSERT_TRUE(WaitUntil([&] { return reader.Waiting() > 0; })) << "nothing was written";
    EXPECT_FALSE(reader.Rescued()) << "the window stood still while the reader took nothing";
    ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
    EXPECT_FALSE(MenuItem(form->Zapisz1)->active());

    // "Generuj" goes ahead meanwhile; the file gets the scans as they were when the save began.
    Type(form->Edit2, "3");
    Click(form->Button1);
    EXPECT_EQ(form->SensorScan->size(), 30u);
    EXPECT_TRUE(form->Saving.Running());
    const std::string text = reader.ReadAll();
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form->Saving.ProgressBox(), nullptr);
    EXPECT_TRUE(MenuItem(form->Zapisz1)->active());
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(SavingWindow, TheSaveSharesTheScansInsteadOfCopyingThem)
{
    // Two scans of 8 MB each: a copy for the save would add 16 MB to what the program holds.
    Type(form->Edit9, "1000");
    Type(form->Edit12, "1000");
    GenerateBoth("1000");
    Type(form->Edit5, "1000");
    Click(form->Button1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(form->SensorScan->size(), 1000000u);
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StalledReader reader(pipe);
    const auto held = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const std::shared_ptr<const TLicz> sun = form->SunScan;
    size_t before = 0;
    // The name is given from inside, so that what the program holds is measured right as the
    // dialog closes, without what typing it would take on the way.
    platform::fltk::AnswerFileDialogForTests = [&](Fl_File_Chooser& chooser) {
        chooser.value(pipe.c_str());
        chooser.hide();
        before = held();
    };
    ChooseSave();
    ASSERT_TRUE(WaitUntil([&] { return reader.Waiting() > 0; }));
    ASSERT_TRUE(form->Saving.Running());
    // Half a copy: the save's own buffers take a megabyte or two, more when the machine is busy.
    EXPECT_LT(double(held()) - double(before), 8e6) << "bytes taken by the save";
    // The light scan is built anew meanwhile; the save goes on with the one it had.
    ChooseTab(0);
    Click(form->Button2);
    EXPECT_NE(form->SunScan, sun);
    const std::string text = reader.ReadAll();
    EXPECT_TRUE(text == DirectiveText(*sun, *form->SensorScan, form->DecimalSeparator));
}

TEST_F(SavingWindow, AnulujStopsAStalledSaveQuietly)
{
    Type(form->Edit9, "200");
    Type(form->Edit12, "100");
    GenerateBoth();
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StalledReader reader(pipe);
    AnswerFileDialog(pipe);
    ChooseSave();
    ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
    Fl_Window* box = platform::fltk::WindowOf(form->Saving.ProgressBox());
    // "Anuluj" pressed with the mouse: the box stays, saying what goes on.
    Fl_Widget* anuluj = nullptr;
    for (int i = 0; i < box->children(); ++i)
        if (box->child(i)->label() && std::string(box->child(i)->label()) == "Anuluj")
            anuluj = box->child(i);
    ASSERT_NE(anuluj, nullptr);
    WaitDrawn(*box);
    ClickAt(anuluj, anuluj->w() / 2, anuluj->h() / 2);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(boxes.seen.empty()) << "a cancel in time says nothing";
    EXPECT_LT(reader.ReadAll().size(), Text().size());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pipe.dyr"});
    EXPECT_TRUE(MenuItem(form->Zapisz1)->active());
}

TEST_F(SavingWindow, ACancelThatCameTooLateSaysTheFileWasSaved)
{
    // More than a pipe holds: the save waits for the reader.
    Type(form->Edit9, "200");
    Type(form->Edit12, "100");
    GenerateBoth();
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StalledReader reader(pipe);
    AnswerFileDialog(pipe);
    ChooseSave();
    ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
    EXPECT_EQ(form->Saving.ProgressText(), "Zapisywanie pliku\n" + pipe.string());
    // The reader takes everything: the save has ended, and its end waits for the window's loop,
    // when "Anuluj" comes.
    const std::string text = reader.ReadAll();
    EXPECT_EQ(text, Text());
    form->Saving.Cancel();
    // The box stays until the save's end has come, saying the save is being cancelled.
    ASSERT_NE(form->Saving.ProgressBox(), nullptr);
    EXPECT_EQ(form->Saving.ProgressText(), "Anulowanie…");
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Za późno na anulowanie: plik " + pipe.string() + " został już zapisany.");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Information);
    EXPECT_EQ(boxes.seen[0].caption, "Trasownik");
}

TEST_F(SavingWindow, ClosingTheWindowStopsTheSaveAsAnulujDoes)
{
    // Two scans of 12,000,000 steps: some 600 MB of text, written for about a second, the box
    // showing after a third of it.
    Type(form->Edit9, "4000");
    Type(form->Edit12, "3000");
    Click(form->Button2);
    ChooseTab(1);
    Type(form->Edit2, "4000");
    Type(form->Edit5, "3000");
    Click(form->Button1);
    ASSERT_TRUE(WaitIdle(60000));
    const fs::path path = folder / "schemat.dyr";
    WriteFile(path, "the old scheme");
    AnswerFileDialog(path);
    ChooseSave();
    // The window manager's close, from outside, while the box says the file is being saved.
    ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
    CloseFromOutside(FormWindow(*form));
    // The program ends once its last window is gone: the window at once, the box with the save.
    EXPECT_FALSE(FormWindow(*form)->shown());
    ASSERT_TRUE(WaitUntil([&] { return Fl::first_window() == nullptr; }, 30000));
    EXPECT_FALSE(form->Saving.Running());
    EXPECT_TRUE(ReadFile(path) == "the old scheme");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"schemat.dyr"});
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen[0].text;
}

TEST_F(SavingWindow, ErrorsOfTheSaveAreShownOnceItHasEnded)
{
    GenerateBoth();
    // A file on a full disk: a link to /dev/full; a named pipe nobody reads.
    fs::create_symlink("/dev/full", folder / "full.dyr");
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::pair<fs::path, std::string> cases[] = {
        {folder / "full.dyr", "Stream write error."},
        {pipe, "Cannot create file " + pipe.string() + "."},
    };
    size_t count = 0;
    for (const auto& [path, message] : cases) {
        AnswerFileDialog(path);
        ChooseSave();
        ASSERT_TRUE(boxes.WaitForBoxes(++count));
        EXPECT_EQ(boxes.seen.back().text, message);
        EXPECT_EQ(boxes.seen.back().caption, "Trasownik");
        EXPECT_EQ(boxes.seen.back().icon, platform::TBoxIcon::Error);
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(MenuItem(form->Zapisz1)->active());
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(form->SunScan->size(), 200u);
}

TEST_F(SavingWindow, LongestNameIsSaved)
{
    GenerateBoth();
    // 125 Polish letters and the extension the dialog adds: 254 bytes.
    std::string name;
    for (int i = 0; i < 125; ++i)
        name += "\xC5\xBC";  // ż
    AnswerFileDialog(folder / name);
    ChooseSave();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen[0].text;
    EXPECT_EQ(ReadFile(folder / (name + ".dyr")), Text());
}

class OpeningWindow : public SavingWindow {
protected:
    // A scheme made elsewhere: the light scan of a grid, the sensor scan of another one edited
    // by hand.
    std::string SchemeText()
    {
        TLicz sun, sensor;
        const char separator = form->DecimalSeparator;
        auto grid = [&](std::array<std::string, 6> texts) {
            for (std::string& text : texts)
                for (char& c : text)
                    if (c == ',')
                        c = separator;
            return texts;
        };
        GenerateScan(sun, grid({"7", "-12,5", "33,25", "4", "10,5", "-20,75"}), separator);
        GenerateScan(sensor, grid({"3", "0", "45", "2", "0", "90"}), separator);
        sensor[2].Vertical *= 2;
        return DirectiveText(sun, sensor, separator);
    }
    std::string Local(std::string text) const
    {
        for (char& c : text)
            if (c == ',')
                c = form->DecimalSeparator;
        return text;
    }
};

TEST_F(OpeningWindow, OpensASchemeAndSavesItAgain)
{
    const fs::path path = folder / "schemat.dyr";
    const std::string text = SchemeText();
    WriteFile(path, text);
    // Ctrl+O.
    std::string filter;
    AnswerFileDialog(path, nullptr, &filter);
    PressKey('o', /*ctrl=*/true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(filter, "*.dyr");
    ASSERT_EQ(form->SunScan->size(), 28u);
    EXPECT_EQ(form->SensorScan->size(), 6u);
    EXPECT_EQ(Joined(LightEdits()), Local("7 -12,5 33,25 4 10,5 -20,75"));
    EXPECT_EQ(Joined(SensorEdits()), "20 -80 80 10 0 180");  // no grid behind the edited scan

    // "Zapisz" offers the opened file and writes the same bytes.
    fs::remove(path);
    std::string offered;
    AnswerFileDialog(path, &offered);
    ChooseSave();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(offered, path.string());
    EXPECT_EQ(ReadFile(path), text);

    // "Otwórz" offers the same file next time.
    offered.clear();
    AnswerFileDialog(path, &offered);
    ChooseOpen();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(offered, path.string());
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(OpeningWindow, ANarrowFieldShowsTheStartOfItsText)
{
    TLicz sun, sensor;
    GenerateScan(sun, {"7", "-12", Local("73,04348"), "4", "10", "-20"}, form->DecimalSeparator);
    GenerateScan(sensor, {"3", "0", "45", "2", "0", "90"}, form->DecimalSeparator);
    const fs::path path = folder / "schemat.dyr";
    WriteFile(path, DirectiveText(sun, sensor, form->DecimalSeparator));
    AnswerFileDialog(path);
    ChooseOpen();
    ASSERT_TRUE(WaitIdle());
    // The text is wider than the 57-pixel "do" field: it reads from its start, as Home shows it.
    ASSERT_EQ(std::string(Widget<Fl_Input>(form->Edit11)->value()), Local("73,04348"));
    const ScreenImage opened = GrabScreen(Widget<Fl_Input>(form->Edit11));
    Click(form->Edit11);
    PressKey(FL_Home);
    Click(form->Edit9);
    const ScreenImage start = GrabScreen(Widget<Fl_Input>(form->Edit11));
    EXPECT_TRUE(opened.pixels == start.pixels) << "the field shows the end of its text";
    Click(form->Edit11);
    PressKey(FL_End);
    Click(form->Edit9);
    EXPECT_FALSE(GrabScreen(Widget<Fl_Input>(form->Edit11)).pixels == start.pixels) << "the whole text fits the field";
}

TEST_F(OpeningWindow, ANameThatCannotBeFollowedIsRefusedWithTheReasonInTheProgramsBox)
{
    fs::create_symlink("loop.dyr", folder / "loop.dyr");
    fs::create_symlink("gone.dyr", folder / "dangling.dyr");
    const std::pair<std::string, std::string> cases[] = {
        {"loop.dyr", "too many symbolic links"},
        {"dangling.dyr", "no such file"},
    };
    size_t count = 0;
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        // The name typed over the one offered, and Enter.
        form->SaveDialog1.FileName = folder / "schemat.dyr";
        const std::string& typed = name;
        platform::fltk::AnswerFileDialogForTests = [&typed](Fl_File_Chooser& chooser) {
            // Letting go of the hook ends this call's own captures: the text is taken out first.
            const std::string text = typed;
            platform::fltk::AnswerFileDialogForTests = nullptr;
            RunEventsFor(100);
            MoveMouseTo(chooser.newButton->window(), 5, 5);
            PressKey('a', /*ctrl=*/true);
            TypeText(text);
            PressKey(FL_Enter);
        };
        ChooseOpen();
        ASSERT_TRUE(boxes.WaitForBoxes(++count));
        EXPECT_EQ(boxes.seen.back().text, "Cannot open file " + (folder / name).string() + ": " + reason + ".");
        EXPECT_EQ(boxes.seen.back().caption, "Trasownik");
        EXPECT_TRUE(form->SunScan->empty());
    }
}

TEST_F(OpeningWindow, MalformedFileChangesNothing)
{
    Type(form->Edit9, "3");
    Click(form->Button2);
    ASSERT_EQ(form->SunScan->size(), 30u);
    Type(form->Edit10, "-70");
    const std::shared_ptr<const TLicz> sunBefore = form->SunScan;
    const std::string lightBefore = Joined(LightEdits()), sensorBefore = Joined(SensorEdits());

    std::string text = SchemeText();
    text.insert(text.find("[Sensor]"), Local("0,5 0,000000000\r\n"));
    const fs::path path = folder / "zly.dyr";
    WriteFile(path, text);
    AnswerFileDialog(path);
    ChooseOpen();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, path.string() + ", line 30: a number needs nine decimals: \"" + Local("0,5") + "\"");
    EXPECT_EQ(boxes.seen[0].caption, "Trasownik");
    EXPECT_EQ(form->SunScan, sunBefore);
    EXPECT_TRUE(form->SensorScan->empty());
    EXPECT_EQ(Joined(LightEdits()), lightBefore);
    EXPECT_EQ(Joined(SensorEdits()), sensorBefore);
}

TEST_F(OpeningWindow, AFileDroppedAnywhereOpensItAndIsTakenAsACopy)
{
    // More than a megabyte: read beside the window.
    TLicz sun, sensor;
    GenerateScan(sun, {"300", "-90", "90", "200", "0", "360"}, form->DecimalSeparator);
    GenerateScan(sensor, {"2", "-10", "10", "3", "0", "90"}, form->DecimalSeparator);
    const std::string longText = DirectiveText(sun, sensor, form->DecimalSeparator);
    ASSERT_GT(longText.size(), TForm1::OpenAsideBytes);
    const fs::path longPath = folder / "długi schemat.dyr";
    WriteFile(longPath, longText);
    const fs::path shortPath = folder / "krótki.dyr";
    WriteFile(shortPath, SchemeText());

    struct Case {
        const char* where;
        Fl_Widget* target;
        fs::path file;
        size_t sunSteps;
    } const cases[] = {
        // The edits would otherwise take the name as text.
        {"an edit", Widget<Fl_Input>(form->Edit10), longPath, 60000},
        {"the preview", Widget(form->OGLPanel_safe1), shortPath, 28},
        {"a button", Widget(form->Button2), longPath, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string before = Widget<Fl_Input>(form->Edit10)->value();
        // A file manager asks for a move where the user held Shift: the window takes a copy.
        const DropResult drop =
            DropFiles(c.target, c.target->w() / 2, c.target->h() / 2, {c.file.string()}, DropAction::Move);
        EXPECT_TRUE(drop.accepted);
        EXPECT_EQ(drop.statusAction, DropAction::Copy);
        EXPECT_TRUE(drop.finished);
        ASSERT_TRUE(WaitUntil([&] { return form->SunScan->size() == c.sunSteps; })) << form->SunScan->size();
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(fs::exists(c.file));
        EXPECT_EQ(form->SaveDialog1.FileName, c.file.string());
        if (c.sunSteps == 60000) {
            EXPECT_EQ(Joined(LightEdits()), "300 -90 90 200 0 360");
            EXPECT_EQ(DirectiveText(*form->SunScan, *form->SensorScan, form->DecimalSeparator), longText);
        }
    }
    EXPECT_TRUE(boxes.seen.empty());

    // Two files at once are refused with words, not ignored.
    DropFiles(Widget(form->OGLPanel_safe1), 50, 50, {shortPath.string(), longPath.string()});
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "One directive file at a time can be opened.");
}

}  // namespace

TEST_F(OpeningWindow, EveryBoxAndDialogAnswersToTheMouseAndTheKeys)
{
    GenerateBoth("7");
    ChooseTab(0);

    // The error box: the window and both scans stay, however it is answered.
    const std::shared_ptr<const TLicz> sun = form->SunScan, sensor = form->SensorScan;
    Type(form->Edit9, "abc");
    for (const Answer& way : {AnswerByClick("OK"), AnswerByKey("Enter", FL_Enter), AnswerByKey("Space", ' '),
                              AnswerByKey("Escape", FL_Escape)}) {
        SCOPED_TRACE(way.name);
        boxes.answer = [&](const platform::TOpenBox& box) { way.give(platform::fltk::WindowOf(box.window)); };
        const size_t before = boxes.seen.size();
        Click(form->Button2);
        ASSERT_TRUE(boxes.WaitForBoxes(before + 1));
        ASSERT_TRUE(WaitUntil([] { return BoxWatcher::VisibleBoxes() == 0; }));
        EXPECT_EQ(boxes.seen.back().text, "'abc' is not a valid floating point value.");
        EXPECT_TRUE(FormWindow(*form)->visible());
        EXPECT_EQ(form->SunScan, sun);
        EXPECT_EQ(form->SensorScan, sensor);
    }
    const size_t errors = boxes.seen.size();

    // The progress box of a save that waits for its reader: each answer stops the save quietly.
    // (The box leaves the keyboard focus in the window, so Space goes there, not to "Anuluj".)
    Type(form->Edit9, "200");
    Type(form->Edit12, "100");
    Click(form->Button2);
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const Answer& way : {AnswerByClick("Anuluj"), AnswerByKey("Escape", FL_Escape)}) {
        SCOPED_TRACE(way.name);
        StalledReader reader(pipe);
        AnswerFileDialog(pipe);
        ChooseSave();
        ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
        way.give(platform::fltk::WindowOf(form->Saving.ProgressBox()));
        ASSERT_TRUE(WaitIdle());
        EXPECT_LT(reader.ReadAll().size(), Text().size());
        EXPECT_TRUE(MenuItem(form->Zapisz1)->active());
    }
    EXPECT_EQ(boxes.seen.size(), errors) << "a cancel in time says nothing";

    // The save and open dialogs: a name typed, then Enter or "OK", takes it; Escape or "Anuluj"
    // leaves every file and both scans as they were.
    const fs::path scheme = folder / "schemat.dyr";
    WriteFile(scheme, SchemeText());
    const struct {
        Answer way;
        bool takes;
    } dialogWays[] = {{AnswerByKey("Enter", FL_Enter), true},
                      {AnswerByClick("OK"), true},
                      {AnswerByKey("Escape", FL_Escape), false},
                      {AnswerByClick("Anuluj"), false}};
    for (const auto& [way, takes] : dialogWays) {
        SCOPED_TRACE(way.name);
        const fs::path saved = folder / ("zapis " + way.name + ".dyr");
        AnswerFileDialog(way, takes ? saved.string() : std::string());
        ChooseSave();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(fs::exists(saved), takes);
        if (takes) {
            EXPECT_EQ(ReadFile(saved), Text());
        }

        Click(form->Button2);
        const std::shared_ptr<const TLicz> before = form->SunScan;
        AnswerFileDialog(way, takes ? scheme.string() : std::string());
        ChooseOpen();
        ASSERT_TRUE(WaitIdle());
        if (takes) {
            EXPECT_EQ(form->SunScan->size(), 28u);
        } else {
            EXPECT_EQ(form->SunScan, before);
        }
        EXPECT_TRUE(FormWindow(*form)->visible());
    }
    EXPECT_EQ(boxes.seen.size(), errors);
}
