/*
 * The names stand in the order of the Workload values that index them.
 */
#include "sides/shared/workloads.h"

const char* const kWorkloadNames[kWorkloadCount] = {
    "sprites", "alpha-sprites", "rotating-sprites", "static-text", "dynamic-text",
};
