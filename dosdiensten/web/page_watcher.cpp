#include "dosdiensten/web/page_watcher.h"

#include <string.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/trace/call_failure.h"
#include "dosdiensten/trace/call_lines.h"
#include "dosdiensten/trace/call_watch.h"
#include "dosdiensten/web/drive.h"
#include "dosdiensten/web/page_imports.h"
#include "dosdiensten/web/run.h"

#define DOSDIENSTEN_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace web {
namespace {

using dostrace::TraceLine;

// The columns of a call's line, as the Linux trace has them.
constexpr int kNameColumn = 7;
constexpr int kPassedColumn = 27;

dostrace::CallFailer failer;
char ruleText[32];
const void* searchArea = nullptr;
bool injected = false;
TraceLine line, registers;

// " in C:\TEST" for a name without a drive and a directory of its own.
void PutPlace(TraceLine& into, const char* name) {
    if (name[0] != 0 && name[1] == ':')
        return;
    if (name[0] == '\\')
        return;
    into.Text(" in C:\\").Dos(CurrentDirectory());
}

class PageWatcher final : public msdos::CallWatcher {
  public:
    msdos::CallAnswer Starting(uint16_t function, const msdos::CallRegisters& in) override {
        CountCall();
        if (function == msdos::kSetTransferArea)
            searchArea = in.dsdx;
        line.Clear();
        line.Hex(function, 2).Column(kNameColumn).Text(msdos::FunctionName(function)).Column(kPassedColumn);
        dostrace::PutPassed(line, function, in, PutPlace);
        registers.Clear();
        registers.Text("in  ");
        dostrace::PutRegistersIn(registers, function, in);
        const uint16_t chosen = static_cast<uint16_t>(
            lab_call_starting(function, line.Data(), line.Size(), registers.Data(), registers.Size()));
        // The page's choice during a pause first; a rule it set then counts from this call on.
        const msdos::CallAnswer answer = chosen != msdos::kNoError ? msdos::CallAnswer{chosen} : failer.Decide(function);
        injected = answer.Injected();
        return answer;
    }

    void Ended(uint16_t function, const msdos::CallRegisters&, const msdos::CallRegisters& out) override {
        line.Clear();
        dostrace::PutResult(line, function, out,
                            {static_cast<const SearchRecord*>(searchArea), msdos::kDriveC});
        if (injected)
            line.Text(" (injected)");
        registers.Clear();
        registers.Text("out ");
        if (!dostrace::PutRegistersOut(registers, function, out))
            registers.Clear();
        injected = false;
        lab_call_ended(function, line.Data(), line.Size(), registers.Data(), registers.Size());
    }
};
PageWatcher watcher;

} // namespace

void WatchCalls() {
    msdos::callWatcher = &watcher;
}

} // namespace web

// The page's fail rule as text ("3Dh:5"), written into lab_fail_rule's room; 1 when it is one,
// 0 (and no rule) otherwise. An empty text takes the rule away.
DOSDIENSTEN_EXPORT(lab_fail_rule) char* LabFailRule() {
    return web::ruleText;
}
DOSDIENSTEN_EXPORT(lab_set_fail_rule) uint32_t LabSetFailRule() {
    web::ruleText[sizeof web::ruleText - 1] = 0;
    dostrace::FailRule rule;
    const bool parsed = dostrace::ParseFailRule(web::ruleText, rule);
    web::failer.Set(rule);
    return parsed || web::ruleText[0] == 0 ? 1 : 0;
}
