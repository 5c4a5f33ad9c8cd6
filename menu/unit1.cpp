#include "menu/unit1.h"

#include "menu/topics.h"
#include "platform/appshell.h"
#include "platform/pathnames.h"
#include "platform/programstart.h"

#include <QScreen>

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setupUi(this);

    // A thin tool-window frame with a close box only; the window keeps its size.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A tool window does not end the program when it closes; this one is the program's only
    // window, and closing it ends the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(673, 439);

    // Verdana (or the closest installed sans face), bold, 13 pixels, for every control.
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);

    // Enter presses the button that has the focus, as Space does.
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, Button1})
        button->setAutoDefault(true);

    using platform::TApplication;
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3})
        connect(button, &QPushButton::clicked, this,
                TApplication::Guard([this, button](bool) { BitBtn1Click(button); }));
    connect(Button1, &QPushButton::clicked, this, TApplication::Guard([this](bool) { Button1Click(Button1); }));

    TApplication::Guarded([this] { FormCreate(this); });
}

void TForm1::FormCreate(QObject*)
{
    BaseFolder = BaseFolderOf(platform::CurrentDirectory());
    // The view shows the pages of the folder the menu was started from, and nothing else.
    WebBrowser1->SetHomeFolder(BaseFolder);
    WebBrowser1->Navigate(JoinPath(BaseFolder, StartPagePath));
}

void TForm1::BitBtn1Click(QObject* Sender)
{
    CurrentTopic = Sender->property("Tag").toInt();
    WebBrowser1->Navigate(JoinPath(BaseFolder, Topics[CurrentTopic].PagePath));
    Button1->setEnabled(true);
}

void TForm1::Button1Click(QObject*)
{
    // A program that cannot be started leaves no trace: the result is not looked at.
    platform::StartProgram(JoinPath(BaseFolder, Topics[CurrentTopic].ProgramPath));
}

void TForm1::showEvent(QShowEvent* event)
{
    // Centred on the screen when first shown.
    if (!m_shownBefore) {
        m_shownBefore = true;
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}
