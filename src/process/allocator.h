#pragma once

// The C library's allocator, as the trials run under it. By default glibc
// hands the top of its heap back to the system whenever more than a little
// lies free there, and takes it back, page by page, at the next allocation.
// A library that allocates and frees a large block every frame (Mesa's
// software renderer behind SFML does) then pays page faults on every frame,
// or not, depending on what long-lived allocation happens to sit above the
// block: two speeds for the same work. Keeping freed memory takes that out of
// every side's frames.

#include <string>

enum class AllocatorPolicy { kKeepFreedMemory, kSystem };

constexpr long kKeptTrimThreshold = 1L << 30;  // bytes free at the top before any goes back
constexpr long kKeptTopPad = 64L << 20;        // bytes taken beyond each request to grow the heap

// Sets the allocator's trim threshold and top pad for kKeepFreedMemory, and
// leaves it alone for kSystem. Called from main before any library starts.
// Returns the policy in force: kSystem when the C library refused a setting
// (a sanitiser's allocator does).
AllocatorPolicy ApplyAllocatorPolicy(AllocatorPolicy policy);

// Whether a frame's worth of small blocks (8 MiB in blocks the allocator
// does not map on their own), taken and freed again, stays with the process:
// what the policy in force does, measured rather than assumed. A sanitiser's
// allocator, which does not grow the heap, keeps it too.
bool FreedMemoryStaysWithTheProcess();

// "keep-freed-memory" or "system", as --env and the JSON record it.
const char* AllocatorPolicyName(AllocatorPolicy policy);
