// Feeds arbitrary texts to the number reading. What must hold for every text:
// - it is read, or refused with the conversion error naming the whole text;
// - a text read with "," as separator reads the same with "." once the two are swapped;
// - a float from 0.1 up, written as the directive file writes it, reads back as the same float.

#include "generator/numbertext.h"
#include "platform/errors.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Read(const std::string& text, char separator, long double& value)
{
    try {
        value = ReadNumber(text, separator);
        return true;
    } catch (const platform::EConvertError& error) {
        // Compared as C strings: a NUL byte in the text ends the message there.
        const std::string expected = "'" + text + "' is not a valid floating point value";
        if (std::strcmp(error.what(), expected.c_str()) != 0)
            std::abort();
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    long double value = 0;
    if (!Read(text, ',', value))
        return 0;
    if (!std::isfinite(value))
        std::abort();

    std::string swapped = text;
    for (char& c : swapped)
        c = c == ',' ? '.' : c == '.' ? ',' : c;
    long double again = 0;
    if (!Read(swapped, '.', again) || !(again == value || (std::isnan(again) && std::isnan(value))))
        std::abort();

    const float single = static_cast<float>(value);
    if (std::isfinite(single) && std::fabs(single) >= 0.1f) {
        if (ReadFloat(NumberText(single, ','), ',') != single)
            std::abort();
    }
    return 0;
}
