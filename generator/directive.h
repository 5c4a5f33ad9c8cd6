#pragma once
// The directive file: both scans of a measurement scheme for the apparatus's control software.

#include "generator/scan.h"
#include "platform/savefile.h"

#include <string>

// The file's text, handed to `write` in pieces of about 64 KiB: "[Sun]", a line per light step,
// "[Sensor]", a line per sensor step. A step line is the step's Vertical and Horizontal numbers
// (FormatNumber) joined by one space; every line ends with CR LF.
void WriteDirective(const TLicz& SunScan, const TLicz& SensorScan, char Separator,
                    const platform::TWriteFunction& write);

// The whole text at once.
std::string DirectiveText(const TLicz& SunScan, const TLicz& SensorScan, char Separator);

// Writes the text to `path`, replacing an existing file only when all of it is written
// (platform::SaveToFile, with its errors). The text is never held whole in memory.
void SaveDirectiveFile(const std::string& path, const TLicz& SunScan, const TLicz& SensorScan,
                       char Separator,
                       platform::TPipeWait pipeWait = platform::TPipeWait::WaitForReader);
