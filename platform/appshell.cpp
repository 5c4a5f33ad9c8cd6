#include "platform/appshell.h"

#include "platform/errors.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>

#include <algorithm>
#include <cfenv>
#include <cstdio>

namespace platform {

void MaskFloatingPointExceptions()
{
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    // Traps may have been switched on by whoever started us; switch every one off again.
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

QString ApplicationTitle(const QString& programPath)
{
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

namespace {

// The error box: error icon, OK only, on top of the window the user is working in.
void ShowErrorBox(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

QString ErrorText(const std::exception& error)
{
    return QString::fromLocal8Bit(DisplayText(ErrorMessage(error)));
}

// Mask before the application object exists: the QApplication base is constructed from the
// value this returns.
int& MaskFirst(int& argc, bool mask)
{
    if (mask)
        MaskFloatingPointExceptions();
    return argc;
}

}  // namespace

void ShowException(const std::exception& error)
{
    if (TApplication* app = TApplication::Instance()) {
        app->ShowException(error);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ShowErrorBox(ApplicationTitle(QCoreApplication::applicationFilePath()), ErrorText(error));
    } else {
        std::fprintf(stderr, "%s\n", DisplayText(ErrorMessage(error)).c_str());
    }
}

TApplication::TApplication(int& argc, char** argv, bool maskFloatingPoint)
    : QApplication(MaskFirst(argc, maskFloatingPoint), argv),
      m_title(ApplicationTitle(argc > 0 && argv[0] ? QString::fromLocal8Bit(argv[0]) : QString()))
{
    // The toolkit's own dialogs and buttons speak the user's language, as the desktop's do.
    if (m_translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_translator);
}

TApplication::~TApplication() = default;

TApplication* TApplication::Instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::ShowException(const std::exception& error)
{
    ShowErrorText(ErrorText(error));
}

void TApplication::ShowErrorText(const QString& text)
{
    if (m_showing) {
        // The open box runs its own event loop; queue instead of stacking boxes inside it.
        if (text != m_current && std::find(m_waiting.begin(), m_waiting.end(), text) == m_waiting.end())
            m_waiting.push_back(text);
        return;
    }
    m_showing = true;
    m_current = text;
    for (;;) {
        ShowErrorBox(m_title, m_current);
        if (m_waiting.empty())
            break;
        m_current = m_waiting.front();
        m_waiting.pop_front();
    }
    m_current.clear();
    m_showing = false;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ++m_unguardedErrors;
        ShowException(error);
        return true;
    }
}

}  // namespace platform
