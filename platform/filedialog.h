#pragma once
// The save-file dialog, asking for the name of a file to write, and its counterpart for opening
// a file. Both speak Polish, offer the file types of their filter, and start in the folder of
// the name they offer; where that folder cannot be written (the disc itself), a save starts in
// the home folder.

#include <string>
#include <vector>

namespace platform {

class TFileDialog {
public:
    // File types as "Description|*.ext|Description|*.a;*.b"; the first one is selected.
    std::string Filter;
    // The path offered when the dialog opens; the confirmed path after Execute returns true.
    std::string FileName;

    // The filter in the toolkit's form: "Description (*.ext)" entries separated by tabs.
    static std::string ChooserFilter(const std::string& filter);

    // The filter's file types in order: each one's description and its patterns ("*.a;*.b").
    struct TFileType {
        std::string Description, Patterns;
    };
    static std::vector<TFileType> FileTypes(const std::string& filter);

protected:
    // Shows the dialog, modal; false when cancelled.
    bool Run(bool save, const std::string& defaultExt);
};

class TSaveDialog : public TFileDialog {
public:
    // Appended (after a ".") to a name typed without an extension.
    std::string DefaultExt;

    // Shows the dialog. True when the user confirmed a name (an existing file is replaced
    // without a question), false when the dialog was cancelled.
    bool Execute() { return Run(true, DefaultExt); }
};

// The open-file dialog: asks for an existing file to read.
class TOpenDialog : public TFileDialog {
public:
    bool Execute() { return Run(false, {}); }
};

// The folder a save dialog starts in for an offered name: the name's folder (the working folder
// for a bare name) where it, or the file offered, can be written, else the home folder.
std::string StartFolder(const std::string& offered);

}  // namespace platform
