// Message boxes, the part that is the same on every system: long words shortened to the box.

#include "platform/messagebox.h"

#include "platform/utf8.h"

#include <algorithm>

namespace platform {

namespace {

std::string FitWord(const std::string& word, int width, const TTextWidth& measure)
{
    if (measure(word) <= width)
        return word;
    // Keep as many characters from both ends as fit beside the ellipsis, alternately.
    const std::string ellipsis = "\xE2\x80\xA6";
    size_t head = 0, tail = word.size();
    std::string best = ellipsis;
    bool front = true;
    while (head < tail) {
        size_t nextHead = head, nextTail = tail;
        if (front)
            nextHead = NextCharacter(word, head);
        else
            nextTail = std::max(head, CharacterStart(word, tail - 1));
        const std::string candidate = word.substr(0, nextHead) + ellipsis + word.substr(nextTail);
        if (nextHead > nextTail || measure(candidate) > width)
            break;
        head = nextHead;
        tail = nextTail;
        best = candidate;
        front = !front;
    }
    return best;
}

}  // namespace

std::string FitLongWords(const std::string& text, int width, const TTextWidth& measure)
{
    std::string result;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        result += FitWord(text.substr(start, end - start), width, measure);
        if (end < text.size())
            result += text[end];
        start = end + 1;
    }
    return result;
}

}  // namespace platform
