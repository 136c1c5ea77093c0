#pragma once
// Where the project lives on the web and where users write to: the one place
// to change them.

namespace kelvora {

inline constexpr char KelvoraHomePage[] = "https://kelvora.org/";
inline constexpr char KelvoraSupportMail[] = "support@kelvora.org";

} // namespace kelvora
