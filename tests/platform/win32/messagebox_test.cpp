// Message boxes on Windows, under Wine with real input: the buttons asked for and the keys of a
// dialog, and a long word shortened so that the box stays on the screen.

#include "platform/messagebox.h"

#include "winescreen.h"

#include <windows.h>
// The system's MessageBox is MessageBoxW here; the name is the program's own box.
#undef MessageBox

#include <gtest/gtest.h>

#include <thread>

using testsupport::AnswerNextBox;
using testsupport::ClickOn;
using testsupport::Key;
using testsupport::SeenBox;

namespace {

struct BoxAnswer {
    const char* name;
    testsupport::BoxAnswer answer;
    int button;  // the index the box returns
};

void PrintTo(const BoxAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

class QuestionBox : public testing::TestWithParam<BoxAnswer> {};

}  // namespace

TEST_P(QuestionBox, AnswersWithTheButtonPressedOrTheEscapeButton)
{
    SeenBox seen;
    std::thread user([&] { seen = AnswerNextBox(GetParam().answer); });
    const int answer = platform::MessageBox("Trasownik", "Zapisać zmiany w pliku pomiar.dyr?", platform::TBoxIcon::Question,
                                            {"&Tak", "&Nie", "Anuluj"}, 2);
    user.join();
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(answer, GetParam().button);
    EXPECT_EQ(seen.onScreen, "Zapisać zmiany w pliku pomiar.dyr?");
    EXPECT_TRUE(platform::OpenMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionBox,
                         testing::Values(BoxAnswer{"ClickOnNie", ClickOn("Nie"), 1},
                                         BoxAnswer{"ClickOnAnuluj", ClickOn("Anuluj"), 2},
                                         BoxAnswer{"EnterOnTheFirst", Key("Return"), 0},
                                         BoxAnswer{"SpaceOnTheFirst", Key("space"), 0},
                                         BoxAnswer{"TabThenEnter", Key("Tab Return"), 1},
                                         BoxAnswer{"Escape", Key("Escape"), 2},
                                         BoxAnswer{"AltLetter", Key("alt+n"), 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBox, ShortensALongWordInItsMiddleAndStaysOnTheScreen)
{
    const std::string name = "D:\\Wyniki\\" + std::string(300, 'x') + "\\pomiar.dyr";
    const std::string text = "Cannot open file " + name + ": no such file.";
    SeenBox seen;
    RECT frame{};
    std::thread user([&] {
        seen = AnswerNextBox([&](const testsupport::XPlace& place, void* box) {
            GetWindowRect(static_cast<HWND>(box), &frame);
            Key("Return")(place, box);
        });
    });
    platform::MessageBox("Zoraridaradav", text);
    user.join();

    EXPECT_EQ(seen.box.text, text);
    const std::string& shown = seen.box.shown;
    EXPECT_EQ(shown.rfind("Cannot open file D:\\Wyniki\\xxx", 0), 0u) << shown;
    EXPECT_NE(shown.find("xx\xE2\x80\xA6xx"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("x\\pomiar.dyr: no such file.")) << shown;
    EXPECT_EQ(seen.onScreen, shown);
    // On one line in the box: the system's box would break it anywhere.
    EXPECT_LE(seen.widestWord, seen.textWidth) << shown;
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.right, GetSystemMetrics(SM_CXSCREEN));
}
