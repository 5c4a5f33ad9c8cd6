#pragma once
// The menu window "CD-ROM Content": three topic buttons on the left, the topic's page in the
// web browser view on the right, and "URUCHOM >>" below, which starts the topic's program.

#include "platform/webbrowser.h"
#include "ui_unit1.h"

#include <QWidget>

#include <string>

class TForm1 : public QWidget, public Ui::Form1 {
    Q_OBJECT
public:
    // Creates the controls from the form description, then runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);

    // The folder the menu was started from, ending in one separator; set once at creation.
    std::string BaseFolder;
    // The topic chosen last (1..3); 0 until the first choice.
    int CurrentTopic = 0;

    void FormCreate(QObject* Sender);
    // The one click handler of the three topic buttons, which it tells apart by their tag.
    void BitBtn1Click(QObject* Sender);
    void Button1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shownBefore = false;
};
