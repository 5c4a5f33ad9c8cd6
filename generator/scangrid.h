#pragma once
// The grid behind a scan read from a directive file: the six texts of a tab's grid that make
// exactly that scan again, and what the scan covers.

#include "generator/scan.h"

#include <optional>

// Where Scan is the serpentine that "Generuj" makes of some grid, the grid's six texts (number
// of tilt positions, first and last tilt, number of turn positions, first and last turn) with
// which GenerateScan gives a scan that the directive file writes exactly as it writes Scan; the
// shortest such texts are preferred ("20", "-80", "80", "10", "0", "180", not "-79,99999992").
// Numbers use `Separator`. Nothing for a scan that is no such serpentine, and for one whose
// numbers the file would not write back as they were read (`WrittenBack` false, see TScheme).
std::optional<TScanTexts> ScanGrid(const TLicz& Scan, char Separator, bool WrittenBack = true);

// What the arm does over a scan, in degrees: the least and greatest tilt and turn of its
// positions, and the sums of the sizes of all its moves about each axis.
struct TScanCover {
    double TiltFrom, TiltTo, TurnFrom, TurnTo;
    double TiltTravel, TurnTravel;
};
TScanCover ScanCover(const TLicz& Scan);
