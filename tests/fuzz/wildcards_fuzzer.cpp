// Wildcard matching: the input's first piece (up to "/") is a pattern as a program gives it, the
// others are names; the bits of the last byte choose positions of each name to turn into "?".

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "dosdiensten/disk_rules/dos_names.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {


bool Form(const std::string& text, bool wildcards, msdos::DosName& out) {
    return msdos::FormDosName(reinterpret_cast<const uint8_t*>(text.data()), text.size(), wildcards, out);
}

std::string Fields(const msdos::DosName& name) {
    return Printable(name.fields, sizeof name.fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '/')
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    const uint16_t positions = size > 0 ? static_cast<uint16_t>(data[size - 1] * 0x0101u) : 0;

    msdos::DosName pattern;
    const bool patternForms = Form(pieces[0], true, pattern);
    if (patternForms) {
        // A pattern that shows no "?" is a name: only that name matches it.
        const bool literal = !msdos::HasWildcards(pattern);
        FUZZ_CHECK(literal || pieces[0].find_first_of("?*") != std::string::npos, "%s formed %s",
                   Printable(pieces[0]).c_str(), Fields(pattern).c_str());
        for (size_t i = 1; i < pieces.size(); ++i) {
            msdos::DosName name;
            if (literal && Form(pieces[i], false, name))
                FUZZ_CHECK(msdos::MatchesPattern(pattern, name) == (pattern == name), "%s against %s",
                           Fields(pattern).c_str(), Fields(name).c_str());
        }
    }

    msdos::DosName everything, noExtension, questionMarks;
    FUZZ_CHECK(Form("*.*", true, everything) && Form("*", true, noExtension) &&
                   Form("????????.???", true, questionMarks),
               "the usual patterns do not form");
    for (size_t i = 1; i < pieces.size(); ++i) {
        msdos::DosName name;
        if (!Form(pieces[i], false, name))
            continue;
        const std::string text = Fields(name);
        FUZZ_CHECK(msdos::MatchesPattern(name, name), "%s does not match itself", text.c_str());
        FUZZ_CHECK(msdos::MatchesPattern(everything, name), "*.* does not match %s", text.c_str());
        FUZZ_CHECK(msdos::MatchesPattern(questionMarks, name), "????????.??? does not match %s", text.c_str());
        const bool noExtensionMatches = msdos::MatchesPattern(noExtension, name);
        FUZZ_CHECK(noExtensionMatches == (name.fields[8] == ' '), "* %s %s",
                   noExtensionMatches ? "matches" : "misses", text.c_str());
        // The name with some of its positions made "?" still matches it.
        msdos::DosName loosened = name;
        for (size_t k = 0; k < 11; ++k)
            if (positions & (1u << k))
                loosened.fields[k] = '?';
        FUZZ_CHECK(msdos::MatchesPattern(loosened, name), "%s does not match %s", Fields(loosened).c_str(),
                   text.c_str());
    }
    return 0;
}
