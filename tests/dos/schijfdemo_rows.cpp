/*
 * Turns the rows of a Linux run into the rows to expect from DOSBox. A first pass collects the
 * listing made with the right attribute; a second copies the transcript in order and puts that
 * listing, or another value, where the result depends on a stored attribute. Each replaced row
 * carries its reason.
 */
#include "schijfdemo_rows.h"

namespace dostest {

namespace {

const std::string driveFigures = "the drive figures are those of each build's own drive C:";
const std::string attributeNotStored =
    "DOSBox 0.74 accepts 4301h without storing the attribute: the file stays visible to mask 0";
const std::string attributeReadBack = "DOSBox 0.74 reads back the attribute byte it created the file with, 0";

// rfind with position 0 only tries the start of the row, so this is a prefix test.
bool IsDriveFigure(const std::string& row) {
    return row.rfind("De capaciteit van de hard disk = :", 0) == 0 || row.rfind("Vrije schijfruimte  :", 0) == 0;
}

} // namespace

std::vector<ExpectedRow> SchijfdemoAsDosBoxShowsIt(const std::vector<std::string>& transcript,
                                                   DriveFigures figures) {
    std::vector<ExpectedRow> rows;
    std::vector<std::string> hiddenListing;
    // Collected beforehand, so that the listing is complete when "Geen bestanden." is met,
    // wherever it stands. It ends at the first empty row.
    for (size_t i = 0; i < transcript.size(); ++i)
        if (transcript[i] == "Met het juiste attribuut naar FindFirst")
            for (size_t j = i + 1; j < transcript.size() && !transcript[j].empty(); ++j)
                hiddenListing.push_back(transcript[j]);
    // Set by the row that ends in " is verborgen." and cleared after one replacement, so an
    // earlier or later "Geen bestanden." stays as it is.
    bool hidden = false;
    for (const std::string& row : transcript) {
        if (figures == DriveFigures::OwnDrives && IsDriveFigure(row)) {
            rows.push_back({row, driveFigures, true});
        } else if (row.size() > 14 && row.substr(row.size() - 14) == " is verborgen.") {
            rows.push_back({row});
            hidden = true;
        } else if (hidden && row == "Geen bestanden." && !hiddenListing.empty()) {
            // One row may become several, which moves the rows after it down.
            for (const std::string& listed : hiddenListing)
                rows.push_back({listed, attributeNotStored});
            hidden = false;
        } else if (row == "De waarde van Hidden = 2") {
            rows.push_back({"De waarde van Hidden = 0", attributeReadBack});
        } else {
            rows.push_back({row});
        }
    }
    return rows;
}

} // namespace dostest
