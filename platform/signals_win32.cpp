#include "platform/signals.h"

// Writes fail with an error here anyway.
void ignoreWriteSignals() {}
