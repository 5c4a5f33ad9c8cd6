/*
 * Shows a modal message box with an icon, wrapped text and a row of buttons, and returns the index
 * of the button chosen. MessageBox builds the window on its stack, lists it in OpenBoxes and runs
 * a nested event loop until the window is hidden. Each way of answering ends in Answer, which
 * stores the index and hides the window, and that lets the loop finish. OpenMessageBoxes reads the
 * same list, so code run from inside the loop can see which boxes are up.
 */
#include "platform/messagebox.h"

#include "platform/fltk/modal.h"
#include "platform/fltk/windowhandle.h"
#include "platform/scale.h"
#include "platform/utf8.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// The box's icon: a round sign in the colours desktops use for each kind.
class TIconBox : public Fl_Box {
public:
    TIconBox(int x, int y, int size, TBoxIcon icon) : Fl_Box(x, y, size, size), m_icon(icon) {}

    void draw() override
    {
        static const struct {
            Fl_Color colour;
            const char* sign;
        } looks[] = {{fl_rgb_color(204, 32, 32), "\xC3\x97"},  // ×
                     {fl_rgb_color(230, 170, 0), "!"},
                     {fl_rgb_color(40, 100, 200), "i"},
                     {fl_rgb_color(40, 100, 200), "?"}};
        // The enumerator's numeric value picks the row, so the table must keep the order of
        // TBoxIcon and a new icon needs a row of its own.
        const auto& look = looks[static_cast<int>(m_icon)];
        fl_color(look.colour);
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_font(FL_HELVETICA_BOLD, h() * 2 / 3);
        fl_draw(look.sign, x(), y(), w(), h(), FL_ALIGN_CENTER);
    }

private:
    TBoxIcon m_icon;
};

class TMessageBoxWindow : public Fl_Double_Window {
public:
    TMessageBoxWindow(const TOpenBox& box, int escapeButton)
        : Fl_Double_Window(100, 100), Box(box), m_escape(escapeButton)
    {
        Box.window = fltk::HandleOf(this);
        copy_label(box.caption.c_str());
        const int gap = Scaled(12);
        const int iconSize = Scaled(32);
        const int buttonW = Scaled(75);
        const int buttonH = Scaled(25);
        const int fontSize = Scaled(12);

        // The text wraps at a third of the screen's width, at least a comfortable line.
        int textW = std::max(Scaled(300), Fl::w() / 3);
        int textH = 0;
        // The font must be set before anything is measured: FitLongWords, fl_measure and fl_width
        // below all use the current font.
        fl_font(FL_HELVETICA, fontSize);
        Box.shown = FitLongWords(box.text, textW);
        // textW goes in as the wrapping limit and comes back as the width the text really takes,
        // so a short text shrinks the box down to the minimum set next.
        fl_measure(Box.shown.c_str(), textW, textH, 0);
        textW = std::max(textW, Scaled(120));
        textH = std::max(textH, iconSize);

        int buttonsW = 0;
        for (const std::string& caption : box.buttons)
            buttonsW += std::max(buttonW, int(fl_width(caption.c_str())) + Scaled(20)) + gap / 2;
        // The wider of the two rows decides. If Scaled returned its argument, a text 300 wide
        // would need 12+32+12+300+12 = 368, and two 75-wide buttons 2*(75+6)+24 = 186, giving 368.
        const int width = std::max(gap + iconSize + gap + textW + gap, buttonsW + gap * 2);
        const int height = gap + textH + gap + buttonH + gap;
        size(width, height);

        begin();
        new TIconBox(gap, gap, iconSize, box.icon);
        auto* text = new Fl_Box(gap * 2 + iconSize, gap, textW, textH);
        text->copy_label(Box.shown.c_str());
        text->labelsize(fontSize);
        text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        int x = width - gap;
        // Buttons are placed from the right edge leftwards, last one first. With the numbers
        // above, button 1 starts at 356-75 = 281 and button 0 at 275-75 = 200.
        for (int i = int(box.buttons.size()) - 1; i >= 0; --i) {
            const int w = std::max(buttonW, int(fl_width(box.buttons[i].c_str())) + Scaled(20));
            x -= w;
            auto* button = new Fl_Button(x, height - gap - buttonH, w, buttonH);
            button->copy_label(box.buttons[i].c_str());
            button->labelsize(fontSize);
            // The callback's data is the box; the answer is the button's place among them
            // (a button's argument() shares the same field, so it cannot carry both).
            button->callback(Pressed, this);
            // Inserting at the front undoes the backward loop, so positions in m_buttons match
            // those in box.buttons; IndexOf relies on this.
            m_buttons.insert(m_buttons.begin(), button);
            x -= gap / 2;
        }
        end();
        set_modal();
        // Closing the window or pressing Escape runs the window's own callback, which answers with
        // the escape index.
        callback([](Fl_Widget*, void* self) {
            auto* box = static_cast<TMessageBoxWindow*>(self);
            box->Answer(box->m_escape);
        }, this);
        // On top of the window the user is working in.
        if (Fl_Window* owner = Fl::first_window())
            position(owner->x() + (owner->w() - width) / 2, owner->y() + (owner->h() - height) / 2);
        else
            position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
        if (!m_buttons.empty())
            m_buttons.front()->take_focus();
    }

    int handle(int event) override
    {
        // Enter presses the focused button, as Space does.
        if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            for (Fl_Button* button : m_buttons)
                if (Fl::focus() == button) {
                    Answer(IndexOf(button));
                    return 1;
                }
        }
        return Fl_Double_Window::handle(event);
    }

    void Answer(int index)
    {
        // The answer is stored before hiding, because RunModal stops as soon as the window is no
        // longer shown.
        m_answer = index;
        hide();
    }

    int Result() const { return m_answer; }

    TOpenBox Box;

private:
    static void Pressed(Fl_Widget* button, void* self)
    {
        auto* box = static_cast<TMessageBoxWindow*>(self);
        box->Answer(box->IndexOf(button));
    }

    int IndexOf(const Fl_Widget* button) const
    {
        return int(std::find(m_buttons.begin(), m_buttons.end(), button) - m_buttons.begin());
    }

    std::vector<Fl_Button*> m_buttons;
    int m_escape;
    // Stays negative until Answer is called; MessageBox turns a negative result into escapeButton.
    int m_answer = -1;
};

// Holds plain pointers to windows living on the stacks of running MessageBox calls, the most
// recently opened last.
std::vector<TMessageBoxWindow*>& OpenBoxes()
{
    static std::vector<TMessageBoxWindow*> boxes;
    return boxes;
}

}  // namespace

// Measures with the font current at the time of the call, so the caller has to select it first.
std::string FitLongWords(const std::string& text, int width)
{
    return FitLongWords(text, width, [](const std::string& piece) { return int(fl_width(piece.c_str(), int(piece.size()))); });
}

int MessageBox(const std::string& caption, const std::string& text, TBoxIcon icon,
               const std::vector<std::string>& buttons, int escapeButton)
{
    static int serial = 0;
    // The constructor replaces Box.shown with the fitted text and fills in the window handle;
    // serial numbers start at 1.
    TMessageBoxWindow box({caption, text, text, icon, buttons, ++serial}, escapeButton);
    OpenBoxes().push_back(&box);
    box.show();
    fltk::RunModal(box);
    OpenBoxes().erase(std::find(OpenBoxes().begin(), OpenBoxes().end(), &box));
    return box.Result() < 0 ? escapeButton : box.Result();
}

// Returns copies in opening order, so the list itself does not change when a box closes later.
std::vector<TOpenBox> OpenMessageBoxes()
{
    // A box answered is gone, even while its loop has yet to end.
    std::vector<TOpenBox> result;
    for (TMessageBoxWindow* box : OpenBoxes())
        if (box->shown())
            result.push_back(box->Box);
    return result;
}

}  // namespace platform
