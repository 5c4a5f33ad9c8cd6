#pragma once
// The menu window "CD-ROM Content": three topic buttons on the left, the topic's page in the HTML
// view on the right, and "URUCHOM >>" below, which starts the topic's program.

#include "platform/controls.h"

#include <functional>
#include <string>

class TForm1 : public platform::TForm {
public:
    // Makes the controls as the form places them, creates the window, then runs FormCreate.
    TForm1();

    // The window's fixed size at 96 dots per inch.
    static constexpr int Width = 673, Height = 439;

    platform::TPanel* Panel1;
    platform::TButton* BitBtn1;
    platform::TButton* BitBtn2;
    platform::TButton* BitBtn3;
    platform::TPanel* Panel2;
    platform::TButton* Button1;
    platform::TWebBrowser* WebBrowser1;

    // The folder the menu was started from, ending in one separator; set once at creation.
    std::string BaseFolder;
    // The topic chosen last (1..3); 0 until the first choice.
    int CurrentTopic = 0;

    // How a program is started (platform::StartProgram). It runs on a helper thread of its own,
    // so the window never waits for the program's start.
    std::function<int(const std::string&)> ProgramStarter;

    void FormCreate(platform::TObject* Sender);
    // The one click handler of the three topic buttons, which it tells apart by their tag.
    void BitBtn1Click(platform::TObject* Sender);
    void Button1Click(platform::TObject* Sender);
};
