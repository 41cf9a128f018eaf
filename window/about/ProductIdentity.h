#pragma once

// Who the program says it is and where it points people. Everything the desktop is ever asked
// to open is built from these constants, never from text a user or a file supplies. The
// addresses stay under the documentation domain until the product has a site of its own.
namespace tindrel::identity {

inline constexpr char kProductName[] = "Tindrel";
inline constexpr char kVersion[] = TINDREL_VERSION;  // from the CMake project version
inline constexpr char kCopyright[] = "Copyright \u00A9 2026 The Tindrel developers";

inline constexpr char kProductPage[] = "https://tindrel.example/";
inline constexpr char kUserGuidePage[] = "https://tindrel.example/guide/";
inline constexpr char kMakerAboutPage[] = "https://tindrel.example/about/";
inline constexpr char kMakerSupportPage[] = "https://tindrel.example/support/";
inline constexpr char kSupportMailbox[] = "support@tindrel.example";

}  // namespace tindrel::identity
