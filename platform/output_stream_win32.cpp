#include "platform/output_stream.h"

// Windows names no open stream or device by a path: only "-" (the standard
// output, decided by the caller) is a stream.
OutputStream::~OutputStream() = default;

OutputLead OutputStream::open(const char*) { return OutputLead::file; }

bool OutputStream::write(const char*, std::size_t) { return false; }

bool OutputStream::close() { return true; }
