// cdmenu: the CD's menu. Run it from the CD's root: the pages and programs it offers are found
// below the folder it was started from.

#include "menu/unit1.h"
#include "platform/appshell.h"
#include "platform/startup.h"
#include "platform/webbrowser.h"

#include <QLoggingCategory>

int main(int argc, char** argv)
{
    // The engine's start-up report is for its developers, not for the menu's user.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    platform::TStartArguments start(argc, argv, "cdmenu");
    if (!platform::DisplayReachable("cdmenu"))
        return 1;
    // The menu reads no command line: only its own name goes on to the application (with the
    // engine's sandbox switch where the engine needs it).
    platform::TWebEngineArguments arguments(start.NameCount(), start.NameOnly());
    platform::TApplication Application(arguments.Count(), arguments.Values());
    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
