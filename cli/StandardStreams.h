#pragma once

namespace tindrel::cli {

// A closed stdin, stdout or stderr gets /dev/null opened read-only in its place: otherwise the
// next file the split opens would take its number, and the report would be written into a frame.
// Read-only, so that writing the report still fails and is noticed.
void guardStandardStreams();

}  // namespace tindrel::cli
