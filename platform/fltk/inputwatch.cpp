#include "platform/inputwatch.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

namespace platform {

namespace {


std::vector<std::function<void()>*>& Inputs()
{
    static std::vector<std::function<void()>*> inputs;
    return inputs;
}

// Sees every event from the display before the toolkit does, and lets it go on.
int SeeEvent(void* event, void*)
{
    switch (static_cast<const XEvent*>(event)->type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: {
        // A watch may end while another runs.
        const std::vector<std::function<void()>*> inputs = Inputs();
        for (std::function<void()>* input : inputs)
            if (std::find(Inputs().begin(), Inputs().end(), input) != Inputs().end())
                (*input)();
        break;
    }
    default:
        break;
    }
    return 0;
}

}  // namespace

TInputWatch::TInputWatch(std::function<void()> input) : m_input(std::move(input))
{
    if (Inputs().empty())
        Fl::add_system_handler(SeeEvent, nullptr);
    Inputs().push_back(&m_input);
}

TInputWatch::~TInputWatch()
{
    auto& inputs = Inputs();
    inputs.erase(std::remove(inputs.begin(), inputs.end(), &m_input), inputs.end());
    if (inputs.empty())
        Fl::remove_system_handler(SeeEvent);
}

}  // namespace platform
