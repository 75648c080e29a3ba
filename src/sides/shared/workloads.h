#pragma once

// The five workloads by their short names, one word each, in the order of
// the benchmark's tests. The command line and the snapshot tool use them.

constexpr int kWorkloadCount = 5;
extern const char* const kWorkloadNames[kWorkloadCount];

// A workload by its index into kWorkloadNames.
enum Workload { kSprites, kAlphaSprites, kRotatingSprites, kStaticText, kDynamicText };
