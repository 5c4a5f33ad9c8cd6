// The generator's form and its handlers on their own: no application, no window, no display.

#include "files.h"

#include "generator/directive.h"
#include "generator/unit1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using testsupport::TempFolder;

namespace {

// The form is a member, so each test starts with a new one and no edit or scan carries over. Tests
// drive it by calling Click, Chosen and OpenScheme directly.
class GeneratorForm : public testing::Test {
protected:
    // Takes the display's name out of the environment before the test body runs, so a handler
    // cannot find one there.
    void SetUp() override { unsetenv("DISPLAY"); }

    static std::string Texts(const std::array<platform::TEdit*, 6>& edits)
    {
        // A space is added only once texts holds something, so six filled edits give "20 -80 80 10
        // 0 180", while empty ones at the front would leave no trace.
        std::string texts;
        for (const platform::TEdit* edit : edits)
            texts += (texts.empty() ? "" : " ") + edit->Text();
        return texts;
    }
    // In the order of a grid's six texts: the two counts are the first and the fourth, Edit9 and
    // Edit12.
    std::array<platform::TEdit*, 6> LightEdits() const
    {
        return {form.Edit9, form.Edit10, form.Edit11, form.Edit12, form.Edit13, form.Edit14};
    }
    std::array<platform::TEdit*, 6> SensorEdits() const
    {
        return {form.Edit2, form.Edit3, form.Edit4, form.Edit5, form.Edit6, form.Edit7};
    }

    TForm1 form;
};

TEST_F(GeneratorForm, StartsWithTheStartingGridsInModeClassicOnTheLightTab)
{
    EXPECT_EQ(Texts(LightEdits()), "20 -80 80 10 0 180");
    EXPECT_EQ(Texts(SensorEdits()), "20 -80 80 10 0 180");
    // 20 x 10 steps, shown although both scans are still empty.
    EXPECT_EQ(form.Edit1->Text(), "200");
    EXPECT_EQ(form.Edit8->Text(), "200");
    EXPECT_EQ(form.PageControl1->ActivePage(), form.TabSheet1);
    for (const platform::TComboBox* mode : {form.ComboBox1, form.ComboBox2})
        EXPECT_EQ(mode->ItemIndex(), 0) << mode->Name;
    EXPECT_TRUE(form.GroupBox4->Visible() && form.GroupBox1->Visible());
    EXPECT_FALSE(form.GroupBox3->Visible() || form.GroupBox2->Visible());
    EXPECT_TRUE(form.SunScan->empty() && form.SensorScan->empty());
}

TEST_F(GeneratorForm, ChoosingAModeShowsItsGroupOnItsTabOnly)
{
    form.ComboBox1->Chosen(1);
    EXPECT_TRUE(form.GroupBox3->Visible());
    EXPECT_FALSE(form.GroupBox4->Visible());
    EXPECT_TRUE(form.GroupBox1->Visible()) << "the other tab keeps its mode";
    form.ComboBox1->Chosen(0);
    EXPECT_TRUE(form.GroupBox4->Visible());
    EXPECT_FALSE(form.GroupBox3->Visible());
}

TEST_F(GeneratorForm, EachGenerujBuildsTheScanOfItsTabFromItsGrid)
{
    // 3 x 10 gives the 30 steps below, while the sensor's grid stays at 20 x 10.
    form.Edit9->SetText("3");
    form.Button2->Click();
    EXPECT_EQ(form.SunScan->size(), 30u);
    EXPECT_TRUE(form.SensorScan->empty());
    form.Button1->Click();
    EXPECT_EQ(form.SensorScan->size(), 200u);
    EXPECT_EQ(form.SunScan->size(), 30u);
}

TEST_F(GeneratorForm, AnUnreadableNumberRaisesAndKeepsTheScan)
{
    // Builds a scan first, so that a failing click has something to lose.
    form.Button2->Click();
    const auto before = form.SunScan;
    for (const char* text : {"", "x", "2,5,"}) {
        form.Edit9->SetText(text);
        EXPECT_THROW(form.Button2->Click(), std::exception) << '"' << text << '"';
        EXPECT_EQ(form.SunScan, before) << '"' << text << '"';
    }
}

TEST_F(GeneratorForm, OpeningASchemePutsBothScansAndTheirGridsInPlace)
{
    // The counts differ, 3 x 4 for the light and 5 x 10 for the sensor, so swapped sections or
    // counts show up.
    form.Edit9->SetText("3");
    form.Edit12->SetText("4");
    form.Button2->Click();
    form.Edit2->SetText("5");
    form.Button1->Click();
    const TempFolder folder;
    const std::string file = (folder / "scheme.dyr").string();
    testsupport::WriteFile(file, DirectiveText(*form.SunScan, *form.SensorScan, form.DecimalSeparator));

    // A new form starts with 20, 10 and 20 in the edits checked below. The file holds steps but no
    // grid, so 3, 4 and 5 have to be worked out from the steps.
    TForm1 opened;
    opened.OpenScheme(file);
    EXPECT_EQ(DirectiveText(*opened.SunScan, *opened.SensorScan, opened.DecimalSeparator),
              DirectiveText(*form.SunScan, *form.SensorScan, form.DecimalSeparator));
    EXPECT_EQ(opened.SunScan->size(), 3u * 4u);
    EXPECT_EQ(opened.Edit9->Text(), "3");
    EXPECT_EQ(opened.Edit12->Text(), "4");
    EXPECT_EQ(opened.Edit2->Text(), "5");
    // Saving and opening remember one file.
    EXPECT_EQ(opened.SaveDialog1.FileName, file);
}

}  // namespace
