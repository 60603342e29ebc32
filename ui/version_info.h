// The program's version texts.
#pragma once

namespace tavrel::version {

// The one version of the programs and their package (set by the build).
inline constexpr char kApplicationVersion[] = TAVREL_VERSION;
// The window's title names the program and that version.
inline constexpr char kWindowTitle[] = "Tavrel " TAVREL_VERSION;
inline constexpr char kCompanyName[] = "";
inline constexpr char kFileDescription[] = "Tavrel ｱﾌﾟﾘｹｰｼｮﾝ";
inline constexpr char kFileVersion[] = "1, 0, 0, 1";
inline constexpr char kInternalName[] = "Tavrel";
inline constexpr char kLegalTrademarks[] = "";
inline constexpr char kOriginalFilename[] = "tavrel";
inline constexpr char kProductName[] = "Tavrel ｱﾌﾟﾘｹｰｼｮﾝ";
inline constexpr char kProductVersion[] = "1, 0, 0, 1";
// The about item of a window's system menu, where the platform has one.
inline constexpr char kAboutMenuItem[] = "Tavrel のﾊﾞｰｼﾞｮﾝ情報(&A)...";

}  // namespace tavrel::version
