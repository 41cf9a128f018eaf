#pragma once

#include <string>

namespace tindrel {

// Creates a file in the opened folder under a new hidden name (".tindrel-<random>.tmp") that
// did not exist before (O_EXCL), like mkstemp, but with the mode of an ordinary new file: the
// kernel applies the umask, which a thread cannot read safely. `access` is O_WRONLY or O_RDWR.
// Returns the descriptor, or -1 with errno set.
int createUniqueFile(int folder, int access, std::string* createdName);

}  // namespace tindrel
