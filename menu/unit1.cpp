#include "menu/unit1.h"

#include "menu/topics.h"
#include "platform/pathnames.h"
#include "platform/programstart.h"

#include <thread>

using platform::TButton;

TForm1::TForm1()
    : TForm("Form1", {0, 0, Width, Height}, "CD-ROM Content"), ProgramStarter(platform::StartProgram)
{
    Position = platform::TPosition::ScreenCenter;
    BorderStyle = platform::TBorderStyle::ToolWindow;
    // Verdana bold, or a free face of the same build where Verdana is not installed.
    SetFont({{"Verdana"}, "DejaVu Sans", 13, true});

    Panel1 = Add<platform::TPanel>("Panel1", platform::TBounds{0, 0, 233, 389});
    BitBtn1 = Panel1->Add<TButton>("BitBtn1", platform::TBounds{8, 8, 217, 57}, "Zasada działania");
    BitBtn2 = Panel1->Add<TButton>("BitBtn2", platform::TBounds{7, 72, 217, 57}, "Schematy pomiarowe");
    BitBtn3 = Panel1->Add<TButton>("BitBtn3", platform::TBounds{7, 136, 217, 57}, "Wizualizator wyników");
    int tag = 1;
    for (TButton* button : {BitBtn1, BitBtn2, BitBtn3}) {
        button->Tag = tag++;
        // The topic buttons are not tab stops; a click still gives them the focus.
        button->TabStop = false;
        button->OnClick = [this](platform::TObject* Sender) { BitBtn1Click(Sender); };
    }

    Panel2 = Add<platform::TPanel>("Panel2", platform::TBounds{0, 389, 673, 50});
    Button1 = Panel2->Add<TButton>("Button1", platform::TBounds{528, 8, 137, 33}, "URUCHOM >>");
    Button1->SetEnabled(false);
    Button1->OnClick = [this](platform::TObject* Sender) { Button1Click(Sender); };

    WebBrowser1 = Add<platform::TWebBrowser>("WebBrowser1", platform::TBounds{233, 0, 440, 389});

    OnCreate = [this](platform::TObject* Sender) { FormCreate(Sender); };
    Create();
}

void TForm1::FormCreate(platform::TObject*)
{
    BaseFolder = BaseFolderOf(platform::CurrentDirectory());
    // The view shows the pages of the folder the menu was started from, and nothing else.
    WebBrowser1->SetHomeFolder(BaseFolder);
    WebBrowser1->Navigate(JoinPath(BaseFolder, StartPagePath));
}

void TForm1::BitBtn1Click(platform::TObject* Sender)
{
    CurrentTopic = Sender->Tag;
    WebBrowser1->Navigate(JoinPath(BaseFolder, Topics[CurrentTopic].PagePath));
    Button1->SetEnabled(true);
}

void TForm1::Button1Click(platform::TObject*)
{
    // A program that cannot be started leaves no trace: the result is not looked at. The start
    // runs beside the window, which goes on answering however long the system takes.
    std::thread([starter = ProgramStarter, path = JoinPath(BaseFolder, Topics[CurrentTopic].ProgramPath)] {
        starter(path);
    }).detach();
}
