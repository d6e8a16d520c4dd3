// Shared values of the pack records.
#include "enginecore/resources/ResourceDataPackStructures.h"

uint32_t GetRDPMainHeaderVersion() { return 1; }
