#pragma once
// Dropping files on a window as a file manager does: the drag-and-drop protocol of the X server
// (XDND) spoken from a window of the test's own connection, so that the program under test sees
// the messages a real drag brings, and its answers are read back.
//
//   const DropResult r = DropFiles(form, 200, 400, {"/tmp/a.dyr"}, DropAction::Move);
//   EXPECT_TRUE(r.accepted);  EXPECT_EQ(r.finishedAction, DropAction::Copy);

#include <string>
#include <vector>

class Fl_Widget;

namespace testsupport {

enum class DropAction { NoAction, Copy, Move, Link, Other };

struct DropResult {
    bool accepted = false;          // the target's status said it takes the drop
    DropAction statusAction = DropAction::NoAction;    // the action its status named
    bool finished = false;          // the target said it has finished with the drop
    DropAction finishedAction = DropAction::NoAction;  // the action it said it performed
    std::string requestedType;      // the data type it asked for
};

// Drags `paths` (as a text/uri-list) over the point (x, y) of the widget, asking for `action`,
// and drops them there. The event loop runs meanwhile; each answer is waited for at most
// `timeoutMs`. A target that does not take the drop gets a leave instead.
DropResult DropFiles(const Fl_Widget* widget, int x, int y, const std::vector<std::string>& paths,
                     DropAction action = DropAction::Copy, int timeoutMs = 5000);

// The file URI of a path ("file:///tmp/a%20b.dyr"), as file managers write it.
std::string FileUri(const std::string& path);

}  // namespace testsupport
