#include "platform/webbrowser.h"

#include "platform/errors.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// The bytes of the local file path a URL names; empty for anything but a local file.
QByteArray LocalFileBytes(const QUrl& url)
{
    if (url.scheme() != QLatin1String("file") || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// Whether the view may load `url`: a local file in the home folder or below it (any local file
// while there is no home folder).
bool InHome(const QUrl& url, const QByteArray& home)
{
    const QByteArray file = LocalFileBytes(url);
    if (file.isEmpty() || file.contains("/../") || file.endsWith("/.."))
        return false;
    return home.isEmpty() || file.startsWith(home);
}

// Whether the local file a URL names is a page that can be read (not a folder, not missing).
bool ReadablePage(const QUrl& url)
{
    const QByteArray file = LocalFileBytes(url);
    struct stat info;
    return stat(file.constData(), &info) == 0 && S_ISREG(info.st_mode) && access(file.constData(), R_OK) == 0;
}

// The view's page: navigations go to the home folder only, and never through the history.
class THomePage : public QWebEnginePage {
public:
    THomePage(std::shared_ptr<const QByteArray> home, QObject* parent) : QWebEnginePage(parent), m_home(std::move(home)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeBackForward || !InHome(url, *m_home))
            return false;
        // Pages run no scripts. Where there is no page to read, the engine shows its own page
        // (the error text, a folder's list), which its own scripts fill in.
        if (isMainFrame)
            settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !ReadablePage(url));
        return true;
    }

private:
    std::shared_ptr<const QByteArray> m_home;
};

// Whatever a page asks for besides (pictures, style sheets, frames) comes from the home folder too.
class THomeRequests : public QWebEngineUrlRequestInterceptor {
public:
    THomeRequests(std::shared_ptr<const QByteArray> home, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_home(std::move(home))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!InHome(info.requestUrl(), *m_home))
            info.block(true);
    }

private:
    std::shared_ptr<const QByteArray> m_home;
};

// Qt's and the engine's own texts in the user's language, once per program, before the first
// view makes them.
void InstallTranslations()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLocale(), QString::fromLatin1(name), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

}  // namespace

TWebBrowser::TWebBrowser(QWidget* parent) : QWebEngineView(parent)
{
    InstallTranslations();
    auto* page = new THomePage(m_home, this);
    page->setUrlRequestInterceptor(new THomeRequests(m_home, page));
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    setPage(page);
}

void TWebBrowser::SetHomeFolder(const std::string& folder)
{
    *m_home = QByteArray::fromStdString(folder);
    if (!m_home->endsWith('/'))
        m_home->append('/');
}

QUrl TWebBrowser::FileUrl(const std::string& path)
{
    // Letters, digits, "-._~", "/" and the delimiters a path may hold stay as they are.
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/!$&'()*+,;=:@");
    return QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
}

void TWebBrowser::Navigate(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        throw Exception("The page's location is not a full path: " + path);
    load(FileUrl(path));
}

void TWebBrowser::contextMenuEvent(QContextMenuEvent* event)
{
    // Copying the selected text is all there is to do on these pages; without a selection
    // there is no menu. The entry speaks Polish, as every caption of the programs does (the
    // engine's own name for it has no Polish translation in Qt).
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    if (!request || request->selectedText().isEmpty())
        return;
    QAction* copy = pageAction(QWebEnginePage::Copy);
    copy->setText(QStringLiteral("Kopiuj"));
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(copy);
    menu->popup(event->globalPos());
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
