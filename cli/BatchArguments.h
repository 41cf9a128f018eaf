#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace tindrel::cli {

enum class BatchArgument { NotOne, Taken, Wrong };

// The options for large batches (-r, --files-from, -0, --mirror, --shard, --skip-done, --frames,
// --name, --manifest), at args[*i]; a value is the next argument or follows '='. Moves *i past
// what it takes; on Wrong, line->usageError says why.
BatchArgument parseBatchArgument(const std::vector<std::string>& args,
                                 std::size_t* i,
                                 CommandLine* line);

// A decimal number of at most maxDigits digits (at most 9), nothing else.
bool parseDecimal(const std::string& text, std::size_t maxDigits, unsigned* out);

}  // namespace tindrel::cli
