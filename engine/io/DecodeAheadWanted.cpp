/*
 * Reads TINDREL_DECODE_AHEAD once, at the first call, and keeps that answer; only exactly "0"
 * turns it off.
 */
#include "engine/io/DecodeAheadWanted.h"

#include <cstdlib>
#include <string_view>

namespace tindrel {

bool decodeAheadWanted() {
  static const bool wanted = [] {
    const char* value = std::getenv("TINDREL_DECODE_AHEAD");
    return value == nullptr || std::string_view(value) != "0";
  }();
  return wanted;
}

}  // namespace tindrel
