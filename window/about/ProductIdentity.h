#pragma once

// Who the program says it is and where it points people. Everything the desktop is ever asked
// to open is built from these constants, never from text a user or a file supplies.
namespace tindrel::identity {

inline constexpr char kProductName[] = "Tindrel";
inline constexpr char kVersion[] = TINDREL_VERSION;  // from the CMake project version
inline constexpr char kCopyright[] = "Copyright \u00A9 2026 The Tindrel developers";

// The maker has no web site or mailbox yet. A link without an address is not shown: a link to a
// place that does not exist would only send people nowhere. The product's own page is the user
// guide shipped with it.
inline constexpr char kMakerAboutPage[] = "";
inline constexpr char kMakerSupportPage[] = "";
inline constexpr char kSupportMailbox[] = "";

}  // namespace tindrel::identity
