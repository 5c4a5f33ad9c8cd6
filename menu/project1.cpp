// cdmenu: the CD's menu. Run it from the CD's root: the pages and programs it offers are found
// below the folder it was started from.

#include "menu/unit1.h"
#include "platform/application.h"
#include "platform/scale.h"
#include "platform/startup.h"

int main(int argc, char** argv)
{
    if (!platform::DisplayReachable("cdmenu"))
        return 1;
    // The menu reads no command line: only its own name goes on to the application.
    static char fallbackName[] = "cdmenu";
    char* name[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    platform::TApplication Application(1, name);
    // The window's size is fixed: at the desktop's scale where the screen has room for it.
    platform::FitDesktopScale(TForm1::Width, TForm1::Height);
    TForm1 Form1;
    Form1.Show();
    return Application.Run();
}
