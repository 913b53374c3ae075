// Files put into the drive from the page: a name from the user's machine as an 8.3 name (the name
// itself where it is one, else an alias by the rule of the Linux drives: NAME~1.EXT, ~2, ...), in
// the root, its bytes in pieces through the room lab_piece gives. No long-name entries are written.
#include <string.h>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/web/drive.h"

#define DOSDIENSTEN_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

constexpr uint32_t kPieceBytes = 32 * 1024;
uint8_t piece[kPieceBytes];
char nameText[256];
uint8_t handle = fat::Volume::kNoHandle;

bool Exists(const char* name) {
    msdos::Result<uint8_t> attributes = web::Drive().GetAttributes("", name);
    return attributes.Ok() || attributes.Error() != msdos::kFileNotFound;
}

} // namespace

DOSDIENSTEN_EXPORT(lab_piece) uint8_t* LabPiece() {
    return piece;
}
DOSDIENSTEN_EXPORT(lab_name) char* LabName() {
    return nameText;
}

// The volume opened on lab_disk for putting files in; 0 when it cannot be.
DOSDIENSTEN_EXPORT(lab_open_drive) uint32_t LabOpenDrive() {
    return web::OpenDrive() ? 1 : 0;
}

// A new file of the name in lab_name (code page 437, zero-terminated); its 8.3 name is written back
// there. 0, or the DOS error.
DOSDIENSTEN_EXPORT(lab_put_begin) uint32_t LabPutBegin() {
    nameText[sizeof nameText - 1] = 0;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(nameText);
    const size_t length = strlen(nameText);
    msdos::DosName name{};
    char chosen[13];
    if (msdos::IsValidShortName(text, length, name)) {
        msdos::DosNameText(name, chosen);
    } else {
        const msdos::AliasStem stem = msdos::FormAliasStem(text, length);
        uint32_t number = 1;
        do {
            msdos::DosNameText(msdos::FormAlias(stem, number), chosen);
        } while (Exists(chosen) && ++number < 1000000);
    }
    if (Exists(chosen))
        return msdos::kFileExists;
    msdos::Result<uint8_t> created = web::Drive().CreateFile("", chosen, 0);
    if (!created.Ok())
        return created.Error();
    handle = created.Value();
    memcpy(nameText, chosen, sizeof chosen);
    return 0;
}

// count bytes of lab_piece written on; 0, or the DOS error (5 and the disk full as 39 of the
// volume's short write).
DOSDIENSTEN_EXPORT(lab_put_piece) uint32_t LabPutPiece(uint32_t count) {
    if (count > kPieceBytes)
        return msdos::kInvalidHandle;
    msdos::Result<uint16_t> written = web::Drive().WriteHandle(handle, piece, static_cast<uint16_t>(count));
    if (!written.Ok())
        return written.Error();
    return written.Value() == count ? 0 : 39;
}

// The file's time stamp set (date high, time low) and the file closed; 0, or the DOS error.
DOSDIENSTEN_EXPORT(lab_put_end) uint32_t LabPutEnd(uint32_t stamp) {
    msdos::Status set = web::Drive().SetFileTime(handle, stamp);
    msdos::Status closed = web::Drive().CloseHandle(handle);
    handle = fat::Volume::kNoHandle;
    (void)web::Drive().CloseAll();
    return !set.Ok() ? set.Error() : closed.Error();
}
