// The program's version texts.
#pragma once

namespace tavrel::version {

inline constexpr char kWindowTitle[] = "Tavrel alpha.1";
// The one version of the programs and their package (set by the build).
inline constexpr char kApplicationVersion[] = TAVREL_VERSION;
inline constexpr char kCompanyName[] = "";
inline constexpr char kFileDescription[] = "Halvane1 MFC ｱﾌﾟﾘｹｰｼｮﾝ";
inline constexpr char kFileVersion[] = "1, 0, 0, 1";
inline constexpr char kInternalName[] = "Halvane1";
inline constexpr char kLegalTrademarks[] = "";
inline constexpr char kOriginalFilename[] = "Halvane1.EXE";
inline constexpr char kProductName[] = "Halvane1 ｱﾌﾟﾘｹｰｼｮﾝ";
inline constexpr char kProductVersion[] = "1, 0, 0, 1";
// The about item of a window's system menu, where the platform has one.
inline constexpr char kAboutMenuItem[] = "Halvane1 のﾊﾞｰｼﾞｮﾝ情報(&A)...";

}  // namespace tavrel::version
