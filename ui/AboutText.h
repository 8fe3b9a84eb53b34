#pragma once

// The three lines of the About box: a notice naming the maker, its e-mail and its web address.
namespace about {

inline constexpr char kNotice[] = "Lumetra matrix calculator, made by the Lumetra team";
inline constexpr char kEmail[] = "lumetra@lumetra.example";
inline constexpr char kWeb[] = "https://www.lumetra.example";
inline constexpr int kIndent = 18;

} // namespace about
