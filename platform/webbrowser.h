#pragma once
// The web browser view: a real browser engine (Qt WebEngine) hosted in a window, navigated to
// local pages by their full path. It shows the local pages of one folder (its home) and
// nothing else: no other address is loaded, not even a picture, and history is not walked
// (the page shown is always the one asked for last, or one its links lead to); pages run no
// scripts; the right-click menu offers copying the selected text only ("Kopiuj"). The engine's
// own texts (its error pages) are in the user's language where a translation exists.

#include <QByteArray>
#include <QUrl>
#include <QWebEngineView>

#include <memory>
#include <string>
#include <vector>

namespace platform {

class TWebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);

    // The folder (a full path in the system's 8-bit file-name encoding) whose files, and the
    // files of its subfolders, the view may show. Until it is set, any local file.
    void SetHomeFolder(const std::string& folder);

    // Starts loading the local file `path` (a full path, in the system's 8-bit file-name
    // encoding) in place of the page shown, and returns at once; the page loads in the
    // background. A missing file shows the engine's own page for a location that cannot be
    // loaded. Raises platform::Exception when the path cannot name a local page at all (it is
    // not absolute). A path outside the home folder is not loaded.
    void Navigate(const std::string& path);

    // The file URL of a full path, built from its bytes: every byte that a URL's path cannot
    // carry as it is (blanks, "#", "?", "%", bytes beyond ASCII...) percent-encoded, so every
    // file name reaches the engine as it is on the disk, one that is not UTF-8 too.
    static QUrl FileUrl(const std::string& path);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The home folder, ending in "/"; empty until set. Shared with the page and its request
    // filter, which the engine may still ask while the view is taken apart.
    std::shared_ptr<QByteArray> m_home = std::make_shared<QByteArray>();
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
