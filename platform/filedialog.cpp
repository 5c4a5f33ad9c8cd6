// The file dialogs, the part that is the same on every system: the filter's file types.

#include "platform/filedialog.h"

namespace platform {

std::vector<TFileDialog::TFileType> TFileDialog::FileTypes(const std::string& filter)
{
    std::vector<TFileType> types;
    size_t start = 0;
    while (start < filter.size()) {
        const size_t bar = filter.find('|', start);
        if (bar == std::string::npos)
            break;
        size_t end = filter.find('|', bar + 1);
        if (end == std::string::npos)
            end = filter.size();
        types.push_back({filter.substr(start, bar - start), filter.substr(bar + 1, end - bar - 1)});
        start = end + 1;
    }
    return types;
}

}  // namespace platform
