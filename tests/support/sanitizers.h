#pragma once

// Whether this build has the sanitizers (the preset asan): a test whose case needs their reports, or
// one that brings an allocator of its own where theirs must be, asks here.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
