/*
 * Turns the argument list into a filled TCommandLine or throws. ReadCommandLine walks the options
 * from left to right; a local lambda cuts out the values of each option, and small converters turn
 * those texts into numbers. Slider and camera values are limited to their ranges, while a picture
 * side outside its range is refused. The options may come in whatever order, because the need for
 * --snapshot is checked only after the last one.
 */
#include "viewer/commandline.h"

#include "viewer/bitmapfile.h"
#include "viewer/camera.h"

#include "platform/pathnames.h"

#include <charconv>
#include <cmath>

const char* const Usage =
    "Usage: Zoraridaradav\n"
    "       Zoraridaradav --snapshot FILE.bmp [--size WxH] [--sliders S1 S2 S3 S4]\n"
    "                     [--camera DISTANCE ANGLEZ ANGLEX]\n"
    "       Zoraridaradav --help\n"
    "\n"
    "Without arguments the window \"Lumidor\" opens.\n"
    "--snapshot draws the apparatus without showing a window and writes the picture as a 24-bit\n"
    "bitmap, exactly as \"Zapisz\" > \"Zapisz obraz\" does: \".bmp\" is appended to a name\n"
    "without an extension, and \"-\" writes it to standard output.\n"
    "  --size WxH        picture size in pixels (default 672x594, the panel's size)\n"
    "  --sliders S1..S4  sensor tilt (-90..90), sensor turn (-360..360), light tilt (-90..90),\n"
    "                    light turn (-360..360), whole degrees (default 0 0 40 0)\n"
    "  --camera D Z X    distance (5..30), turn and tilt of the view (-180..180)\n"
    "                    (default 20 -45 -45)\n"
    "Values outside their ranges are limited to them.\n";

namespace {

// The whole text must be one number: from_chars stops at the first character it cannot use, so
// "12a" ends early and is refused, as are "", "+5" and a value too large for long long.
long long Integer(const std::string& text, const char* what)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw EUsageError(std::string("not a whole number for ") + what + ": \"" + text + "\"");
    return value;
}

double Number(const std::string& text, const char* what)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan". A NaN would pass through the camera limits
    // unchanged, since comparisons with it are false, so it has to be stopped here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw EUsageError(std::string("not a number for ") + what + ": \"" + text + "\"");
    return value;
}

int Side(const std::string& text)
{
    const long long value = Integer(text, "--size");
    // Compared as a long long, before the cast, so that a huge number cannot wrap into the range.
    if (value < 1 || value > bitmapfile::MaxSide)
        throw EUsageError("picture side out of range 1.." + std::to_string(bitmapfile::MaxSide) + ": " + text);
    return static_cast<int>(value);
}

}  // namespace

TCommandLine ReadCommandLine(const std::vector<std::string>& Args)
{
    TCommandLine line;
    if (Args.empty())
        return line;
    // Help counts only as the sole argument; after another option the loop refuses it as unknown.
    if (Args.size() == 1 && (Args[0] == "--help" || Args[0] == "-h")) {
        line.Kind = TCommandLine::TKind::Help;
        return line;
    }

    TSnapshotRequest& request = line.Snapshot;
    bool snapshotSeen = false, sizeSeen = false, slidersSeen = false, cameraSeen = false;
    // The values of the option at Args[i], which needs `count` of them.
    auto values = [&](std::size_t i, std::size_t count, bool& seen) {
        if (seen)
            throw platform::GivenTwice(Args[i]);
        seen = true;
        // i is a valid index, so this unsigned subtraction cannot wrap. "--camera 20 -45" leaves 2
        // values where 3 are needed and is refused.
        if (Args.size() - i - 1 < count)
            throw EUsageError(Args[i] + " needs " + std::to_string(count) + (count == 1 ? " value" : " values"));
        return std::vector<std::string>(Args.begin() + i + 1, Args.begin() + i + 1 + count);
    };
    for (std::size_t i = 0; i < Args.size();) {
        const std::string& option = Args[i];
        if (option == "--snapshot") {
            request.File = values(i, 1, snapshotSeen)[0];
            if (request.File.empty())
                throw EUsageError("empty file name");
            request.File = platform::OutputFileName(request.File, "bmp");
            i += 2;
        } else if (option == "--size") {
            const std::string text = values(i, 1, sizeSeen)[0];
            // Split at the first x: "672x594" gives "672" and "594", while "1x2x3" leaves "2x3",
            // which Integer refuses.
            const auto x = text.find('x');
            if (x == std::string::npos)
                throw EUsageError("size not of the form WxH: \"" + text + "\"");
            request.Width = Side(text.substr(0, x));
            request.Height = Side(text.substr(x + 1));
            i += 2;
        } else if (option == "--sliders") {
            const auto texts = values(i, 4, slidersSeen);
            for (int k = 0; k < 4; ++k) {
                const long long position = Integer(texts[k], "--sliders");
                // Even positions are tilts and odd ones turns: "100 400 40 0" is stored as 90,
                // 360, 40, 0.
                request.Sliders[k] = k % 2 == 0 ? camera::LimitTilt(position) : camera::LimitTurn(position);
            }
            i += 5;
        } else if (option == "--camera") {
            const auto texts = values(i, 3, cameraSeen);
            request.Distance = camera::LimitDistance(Number(texts[0], "--camera"));
            request.AngleZ = camera::LimitAngle(Number(texts[1], "--camera"));
            request.AngleX = camera::LimitAngle(Number(texts[2], "--camera"));
            i += 4;
        } else {
            throw platform::UnknownArgument(option);
        }
    }
    if (!snapshotSeen)
        throw platform::Missing("--snapshot FILE");
    line.Kind = TCommandLine::TKind::Snapshot;
    return line;
}
