#pragma once
// The directive file: both scans of a measurement scheme for the apparatus's control software.

#include "generator/scan.h"

#include <string>

// The file's text: "[Sun]", a line per light step, "[Sensor]", a line per sensor step. A step
// line is the step's Vertical and Horizontal numbers (FormatNumber) joined by one space; every
// line ends with CR LF.
std::string DirectiveText(const TLicz& SunScan, const TLicz& SensorScan, char Separator);

// Writes DirectiveText to `path`, replacing an existing file only when all of it is written
// (platform::SaveToFile, with its errors).
void SaveDirectiveFile(const std::string& path, const TLicz& SunScan, const TLicz& SensorScan,
                       char Separator);
