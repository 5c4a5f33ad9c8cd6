#include "menu/unit1.h"

#include "menu/topics.h"
#include "platform/application.h"
#include "platform/fontfaces.h"
#include "platform/pathnames.h"
#include "platform/programstart.h"
#include "platform/scale.h"
#include "platform/toolwindow.h"

#include <FL/Fl.H>

#include <thread>

using platform::Scaled;

namespace {

// A control's place on the form, given in the form's pixels at 96 dots per inch: its edges
// scaled, so that neighbours still meet at any scale.
struct TPlace {
    int x, y, w, h;
    TPlace(int left, int top, int width, int height)
        : x(Scaled(left)), y(Scaled(top)), w(Scaled(left + width) - x), h(Scaled(top + height) - y)
    {
    }
};

// Verdana bold, or a free face of the same build where Verdana is not installed.
Fl_Font FormFont()
{
    return platform::ToolkitFont(platform::InstalledFamily({"Verdana"}, "DejaVu Sans"), true);
}

platform::TButton* MakeButton(const TPlace& place, const char* caption, int tag)
{
    auto* button = new platform::TButton(place.x, place.y, place.w, place.h, caption);
    button->Tag = tag;
    button->labelfont(FormFont());
    button->labelsize(Scaled(13));
    return button;
}

}  // namespace

TForm1::TForm1()
    : Fl_Double_Window(Scaled(Width), Scaled(Height), "CD-ROM Content"), ProgramStarter(platform::StartProgram)
{
    labelfont(FormFont());
    labelsize(Scaled(13));

    const TPlace panel1(0, 0, 233, 389);
    Panel1 = new Fl_Group(panel1.x, panel1.y, panel1.w, panel1.h);
    Panel1->box(FL_THIN_UP_BOX);
    BitBtn1 = MakeButton({8, 8, 217, 57}, "Zasada działania", 1);
    BitBtn2 = MakeButton({7, 72, 217, 57}, "Schematy pomiarowe", 2);
    BitBtn3 = MakeButton({7, 136, 217, 57}, "Wizualizator wyników", 3);
    Panel1->end();

    const TPlace panel2(0, 389, 673, 50);
    Panel2 = new Fl_Group(panel2.x, panel2.y, panel2.w, panel2.h);
    Panel2->box(FL_THIN_UP_BOX);
    Button1 = MakeButton({528, 389 + 8, 137, 33}, "URUCHOM >>", 0);
    Panel2->end();

    const TPlace view(233, 0, 440, 389);
    WebBrowser1 = new platform::THtmlView(view.x, view.y, view.w, view.h);
    end();

    using platform::TApplication;
    // The topic buttons are not tab stops; a click still gives them the focus.
    for (platform::TButton* button : {BitBtn1, BitBtn2, BitBtn3}) {
        button->clear_visible_focus();
        button->callback([](Fl_Widget* sender, void* form) {
            TApplication::Guarded([&] { static_cast<TForm1*>(form)->BitBtn1Click(sender); });
        }, this);
    }
    Button1->callback([](Fl_Widget* sender, void* form) {
        TApplication::Guarded([&] { static_cast<TForm1*>(form)->Button1Click(sender); });
    }, this);
    Button1->deactivate();

    platform::KeepOpenOnEscape(this);

    TApplication::Guarded([this] { FormCreate(this); });
}

void TForm1::FormCreate(Fl_Widget*)
{
    BaseFolder = BaseFolderOf(platform::CurrentDirectory());
    // The view shows the pages of the folder the menu was started from, and nothing else.
    WebBrowser1->SetHomeFolder(BaseFolder);
    WebBrowser1->Navigate(JoinPath(BaseFolder, StartPagePath));
}

void TForm1::BitBtn1Click(Fl_Widget* Sender)
{
    CurrentTopic = static_cast<platform::TButton*>(Sender)->Tag;
    WebBrowser1->Navigate(JoinPath(BaseFolder, Topics[CurrentTopic].PagePath));
    Button1->activate();
}

void TForm1::Button1Click(Fl_Widget*)
{
    // A program that cannot be started leaves no trace: the result is not looked at. The start
    // runs beside the window, which goes on answering however long the system takes.
    std::thread([starter = ProgramStarter, path = JoinPath(BaseFolder, Topics[CurrentTopic].ProgramPath)] {
        starter(path);
    }).detach();
}

void TForm1::show()
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        int x, y, w, h;
        Fl::screen_work_area(x, y, w, h);
        position(x + (w - this->w()) / 2, y + (h - this->h()) / 2);
    }
    Fl_Double_Window::show();
    platform::MakeToolWindow(this);
}
