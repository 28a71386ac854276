// The signals a write can raise.
#pragma once

// Makes a write that breaks the file size limit, or that goes to a pipe no
// one reads any more, fail with an error like any other failed write, instead
// of ending the process. Hosts without such signals do nothing.
void ignoreWriteSignals();
