// What the fail control offers: each function that can fail, and the DOS errors it can give, then
// the critical errors 150-162 of a disk function.
export const FAIL_FUNCTIONS = [
  ["39", "39h MakeDirectory"], ["3A", "3Ah RemoveDirectory"], ["3B", "3Bh ChangeDirectory"],
  ["3C", "3Ch CreateFile"], ["3D", "3Dh OpenFile"], ["3E", "3Eh CloseHandle"], ["3F", "3Fh ReadHandle"],
  ["40", "40h WriteHandle"], ["41", "41h DeleteFile"], ["42", "42h MovePointer"],
  ["4300", "4300h GetAttributes"], ["4301", "4301h SetAttributes"], ["47", "47h GetCurrentDirectory"],
  ["4E", "4Eh FindFirst"], ["4F", "4Fh FindNext"], ["56", "56h RenameFile"],
  ["5700", "5700h GetFileTime"], ["5701", "5701h SetFileTime"],
];
const NAMES = {
  1: "InvalidFunction", 2: "FileNotFound", 3: "PathNotFound", 4: "TooManyOpenFiles", 5: "AccessDenied",
  6: "InvalidHandle", 12: "InvalidAccessCode", 15: "InvalidDrive", 16: "CurrentDirectory",
  17: "NotSameDevice", 18: "NoMoreFiles",
};
const BY_FUNCTION = {
  39: [3, 5], "3A": [3, 5, 16], "3B": [3], "3C": [3, 4, 5], "3D": [2, 3, 4, 5, 12], "3E": [6],
  "3F": [5, 6], 40: [5, 6], 41: [2, 3, 5], 42: [1, 6], 4300: [2, 3], 4301: [2, 3, 5], 47: [15],
  "4E": [2, 3, 18], "4F": [18], 56: [2, 3, 5, 17], 5700: [6], 5701: [6],
};
const CRITICAL = [
  [150, "WriteProtected"], [151, "UnknownUnit"], [152, "DriveNotReady"], [153, "UnknownCommand"],
  [154, "DataError"], [155, "BadRequestLength"], [156, "SeekError"], [157, "UnknownMedia"],
  [158, "SectorNotFound"], [159, "OutOfPaper"], [160, "WriteFault"], [161, "ReadFault"], [162, "HardwareFailure"],
];
const ALL = [1, 2, 3, 4, 5, 6, 12, 15, 16, 17, 18];

// The choices for a function: [value, text]; "short" for a read or write that moves no byte and
// answers so with no error, as a full disk does.
export function errorsOf(fn) {
  if (!fn) return [];
  const numbers = fn === "next" ? ALL : BY_FUNCTION[fn] ?? ALL;
  const disk = fn !== "47";
  const short = fn === "3F" || fn === "40" ? [["short", "geen fout, 0 bytes (volle schijf)"]] : [];
  return [...numbers.map((n) => [n, `${n} ${NAMES[n]}`]), ...short, ...(disk ? CRITICAL.map(([n, t]) => [n, `${n} ${t}`]) : [])];
}
