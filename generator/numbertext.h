#pragma once
// Numbers as text: reading what the user typed, and writing a number of the directive file.

#include <cstddef>
#include <string>
#include <string_view>

// Reads a number typed by the user: spaces (only the space character) at either end, an
// optional sign, digits with an optional decimal separator (digits may be missing on either side
// of it, but not on both with no separator), and an optional exponent "E" or "e" with an
// optional sign and digits (none counts as 0). Raises platform::EConvertError
// "'<text>' is not a valid floating point value" for anything else, and for a magnitude beyond
// the range of 80-bit extended floats.
long double ReadNumber(std::string_view Text, char Separator);

// ReadNumber rounded to the nearest 32-bit float; beyond the float range it becomes infinite.
float ReadFloat(std::string_view Text, char Separator);

// Room for the longest text FormatNumber writes ("-999999999,000000000"), with some to spare.
constexpr std::size_t NumberTextCapacity = 24;

// Writes the exact value of a 32-bit float rounded half away from zero to 9 decimal places
// (magnitudes below 1) or 9 significant digits (1 or more):
//   "0,055555556"  "-0,046783626"  "16777,218800000"  "5,55555533E9"  "INF"  "-INF"  "NAN"
// Zero, and anything that rounds to zero, is written without a sign. Returns the length written
// to `out`, which must hold NumberTextCapacity characters.
std::size_t FormatNumber(float Value, char Separator, char* out);

std::string NumberText(float Value, char Separator);
