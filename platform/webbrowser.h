#pragma once
// The web browser view: a real browser engine (Qt WebEngine) hosted in a window, navigated to
// local pages by their full path.

#include <QWebEngineView>

#include <string>
#include <vector>

namespace platform {

class TWebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);

    // Starts loading the local file `path` (a full path, in the system's 8-bit file-name
    // encoding) in place of the page shown, and returns at once; the page loads in the
    // background. A missing file shows the engine's own page for a location that cannot be
    // loaded. Raises platform::Exception when the path cannot name a local page at all (it is
    // not absolute).
    void Navigate(const std::string& path);
};

// The arguments a program with a web browser view gives its application object. The engine
// refuses to run its sandbox in a process of the superuser; for such a process alone the
// arguments switch the sandbox off and a note says so on standard error. Otherwise they are the
// program's own. Keep the object alive as long as the application: it owns the texts.
class TWebEngineArguments {
public:
    TWebEngineArguments(int argc, char** argv);
    TWebEngineArguments(const TWebEngineArguments&) = delete;
    TWebEngineArguments& operator=(const TWebEngineArguments&) = delete;

    int& Count() { return m_count; }
    char** Values() { return m_values.data(); }
    bool SandboxOff() const { return m_sandboxOff; }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_values;
    int m_count = 0;
    bool m_sandboxOff = false;
};

}  // namespace platform
