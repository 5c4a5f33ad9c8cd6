#include "platform/webbrowser.h"

#include "platform/errors.h"

#include <QFile>
#include <QUrl>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

TWebBrowser::TWebBrowser(QWidget* parent) : QWebEngineView(parent) {}

void TWebBrowser::Navigate(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        throw Exception("The page's location is not a full path: " + path);
    // A file URL carries blanks, "#", "?" and letters beyond ASCII escaped, so every file name
    // reaches the engine as it is.
    load(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

namespace {

// True when the engine's sandbox has already been switched off from outside.
bool SandboxAlreadyOff()
{
    const char* disable = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (disable && *disable && std::strcmp(disable, "0") != 0)
        return true;
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return flags && std::strstr(flags, "--no-sandbox");
}

}  // namespace

TWebEngineArguments::TWebEngineArguments(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        m_texts.emplace_back(argv[i]);
    if (geteuid() == 0 && !SandboxAlreadyOff()) {
        // Only this process and the engine's helpers get the switch; programs started from here
        // do not inherit it, as they would an environment variable.
        m_texts.emplace_back("--webEngineArgs");
        m_texts.emplace_back("--no-sandbox");
        m_sandboxOff = true;
        std::fprintf(stderr, "%s: running as root, where the browser engine refuses its sandbox: "
                             "the sandbox is off for this process.\n",
                     argc > 0 ? argv[0] : "program");
    }
    for (std::string& text : m_texts)
        m_values.push_back(text.data());
    m_values.push_back(nullptr);
    m_count = static_cast<int>(m_texts.size());
}

}  // namespace platform
