#pragma once

// schijfdemo's rows as DOSBox 0.74 shows them, from the rows the Linux build showed: DOSBox keeps no
// attribute that 4301h sets, so the listing after the hiding holds what the listing with mask
// Hidden holds, and the attribute read back is the one the file was created with.

#include "both_builds.h"

#include <string>
#include <vector>

namespace dostest {

enum class DriveFigures {
    OwnDrives,  // each build has a drive C: of its own: the capacity and free rows may differ
    SameVolume, // both ran on the same volume: those rows are the same too
};

std::vector<ExpectedRow> SchijfdemoAsDosBoxShowsIt(const std::vector<std::string>& transcript,
                                                   DriveFigures figures);

} // namespace dostest
