// The item code's own texts (TCVN3 bytes).
#pragma once

namespace itemtext {

// As namespace-scope constexpr pointers these have internal linkage, so several source files can
// include the header without duplicate symbols. The escapes are single TCVN3 bytes, not UTF-8;
// retyping them as accented letters in a UTF-8 editor changes the bytes.
constexpr const char* kMoneyBagLimit = "Ng\xA9n l\xEEng trong h\xB5nh trang \xAE\xB7 \xAE\xB9t gi\xEDi h\xB9n.";
// The literal is cut after \xF8 because a hex escape takes in every hex digit that follows. Uncut,
// it would read as \xF8a, which does not fit in a char. Letters such as n or g are not hex digits,
// so \xA9n needs no cut.
constexpr const char* kMoneyRepLimit = "Ng\xA9n l\xEEng trong r\xAD\xACng ch\xF8" "a \xAE\xE5 \xAE\xB7 \xAE\xB9t gi\xEDi h\xB9n.";
constexpr const char* kMoneyGained = "B\xB9n nh\xCBn \xAE\xAD\xEE" "c <c=gold>%d<c> l\xAD\xEEng b\xB9" "c!";
constexpr const char* kProtectionLock = "Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6.";
constexpr const char* kNoBagSpace = "H\xB5nh trang kh\xABng \xAE\xF1 kho\xB6ng tr\xE8ng.";
constexpr const char* kDropLocked = "Hi\xD6n t\xB9i \xAE" "ang kh\xE3" "a v\xF8t b\xE1 v\xCBt ph\xC8m.";
constexpr const char* kCannotDrop = "V\xCBt ph\xC8m n\xB5y kh\xABng th\xD3 v\xF8t b\xE1.";
constexpr const char* kNoMoney = "Kh\xABng \xAE\xF1 ti\xD2n!";
constexpr const char* kNotEnoughOf = "Kh\xABng \xAE\xF1 %s!";
constexpr const char* kNoShortcut = "V\xCBt ph\xC8m n\xB5y kh\xABng th\xD3 \xAE\xC6t v\xB5o \xAB ph\xDDm t\xBEt!";
constexpr const char* kSameShortcut = "Thanh ph\xDDm t\xBEt \xAE\xB7 c\xE3 v\xCBt ph\xC8m c\xEFng lo\xB9i!";
constexpr const char* kNoScore = "Kh\xABng \xAE\xF1 Th\xABng B\xB6o";
constexpr const char* kNoGuildFund = "Kh\xABng \xAE\xF1 Ng\xA9n qu\xFC ";
constexpr const char* kPriceTip = "Gi\xB8 mua: ";
// Takes an int, then a string; a printf-style call with the two swapped is undefined behaviour.
// The colour tag is closed here, unlike in the score, repute and guild tips.
constexpr const char* kPriceTipItemCoin = "Gi\xB8 mua: <c=wood>%d %s<c>";
constexpr const char* kPriceTipValueCoin = "Gi\xB8 mua: <c=cyan>%d %s<c>";
// A prefix, not a format string: it ends inside an open colour tag, so text put after it keeps the
// colour until a <c> closes it.
constexpr const char* kPriceTipScore = "Gi\xB8 mua: <c=gold>";
constexpr const char* kPriceTipRepute = "Gi\xB8 mua: <c=fire>";
constexpr const char* kPriceTipGuild = "Gi\xB8 mua: <c=yel>";
constexpr const char* kUnitMoney = "b\xB9" "c";
constexpr const char* kUnitScore = "Th\xABng B\xB6o";
constexpr const char* kUnitGuild = "Ng\xA9n qu\xFC L\xB7nh \xA7\xDE" "a";
constexpr const char* kMoneyTenThousands = "%d v\xB9n %s";
// Takes two ints, then a string: 2 and 5000 give 2, the fixed word, 5000 and the unit. The shorter
// form above has no place for a remainder and takes only one int.
constexpr const char* kMoneyTenThousandsRest = "%d v\xB9n %d %s";
// KPlayerForge picks this pair for type 3, the refine pair for type 4 and the enhance pair for
// types 1 and 2. It passes them on without arguments, so they hold no placeholders.
constexpr const char* kCompoundOk = "<c=green>Xin ch\xF3" "c m\xF5ng! Qu\xB8 tr\xD7nh ch\xD5 t\xB9o \xAE\xB7 th\xB5nh c\xABng.<c>";
constexpr const char* kCompoundFail = "<c=red>Ti\xD5" "c qu\xB8! Qu\xB8 tr\xD7nh ch\xD5 t\xB9o \xAE\xB7 th\xCAt b\xB9i.<c>";
constexpr const char* kRefineOk = "<c=green>Xin ch\xF3" "c m\xF5ng! Qu\xB8 tr\xD7nh x\xF6 l\xFD \xAE\xB7 th\xB5nh c\xABng.<c>";
constexpr const char* kRefineFail = "<c=red>Ti\xD5" "c qu\xB8! Qu\xB8 tr\xD7nh x\xF6 l\xFD \xAE\xB7 th\xCAt b\xB9i.<c>";
constexpr const char* kEnhanceOk = "<c=green>Xin ch\xF3" "c m\xF5ng! Qu\xB8 tr\xD7nh th\xA8ng c\xCAp \xAE\xB7 th\xB5nh c\xABng.<c>";
constexpr const char* kEnhanceFail = "<c=red>Ti\xD5" "c qu\xB8! Qu\xB8 tr\xD7nh th\xA8ng c\xCAp \xAE\xB7 th\xCAt b\xB9i.<c>";
constexpr const char* kViewSelf = "T\xF9 truy t\xD7m tin t\xF8" "c b\xB6n th\xA9n? Th\xCBt ng\xED ng\xC8n!";
constexpr const char* kStallSoldOut = "\xA7\xB7 b\xB8n h\xD5t v\xCBt ph\xC8m.";
// Takes a string, an int and a string, in that order; the square brackets are literal text.
constexpr const char* kStallBought = "%s \xAE\xB7 mua %d [%s]";
constexpr const char* kCannotTrade = "V\xCBt ph\xC8m n\xB5y kh\xABng th\xD3 giao d\xDE" "ch.";
constexpr const char* kStallMoneyCap = "S\xE8 ti\xD2n trong h\xB5nh trang \xAE\xB7 \xAE\xB9t \xF8" "c t\xE8i \xAE" "a.";
constexpr const char* kStallBagFull = "H\xB5nh trang h\xD5t \xAB tr\xE8ng.";
constexpr const char* kStallNoPrice = "Ch\xAD" "a \xAE\xDEnh gi\xB8 v\xCBt ph\xC8m.";
constexpr const char* kStallLicence = "Gi\xCAy ph\xD0p b\xB8n h\xB5ng \xAE\xB7 h\xD5t h\xB9n.";
constexpr const char* kStallNotHere = "Khu v\xF9" "c n\xB5y kh\xABng cho ph\xD0p b\xB8n h\xB5ng.";
constexpr const char* kStallSafeZone = "Ch\xD8 c\xE3 th\xD3 b\xB8n h\xB5ng trong khu v\xF9" "c an to\xB5n.";
constexpr const char* kStallRiding = "\xA7" "ang c\xAD\xECi th\xF3 ho\xC6" "c trong t\xE6 \xAE\xE9i kh\xABng th\xD3 b\xB8n h\xB5ng.";
constexpr const char* kStallNoName = "H\xB7y nh\xCBp t\xAAn c\xF6" "a h\xB5ng.";
constexpr const char* kStallBuyLocked = "\xA7" "ang trong tr\xB9ng th\xB8i kh\xE3" "a b\xB6o v\xD6, kh\xABng th\xD3 mua.";
constexpr const char* kStallBuyNoMoney = "Trong h\xB5nh trang kh\xABng c\xE3 \xAE\xF1 ti\xD2n.";
constexpr const char* kStallBuyNoSpace = "H\xB5nh trang kh\xABng c\xDFn \xAE\xF1 kho\xB6n tr\xE8ng.";
// The numbered results are separate constants, not an array, so a result number cannot index them
// and a new one needs its own mapping.
constexpr const char* kStallResult1 = "Tr\xB9ng th\xB8i kh\xABng \xAE\xF3ng.";
constexpr const char* kStallResult2 = "V\xCBt ph\xC8m \xAE\xB7 c\xE3 ng\xAD\xEAi mua tr\xAD\xED" "c.";
constexpr const char* kStallResult3 = "Sai gi\xB8 v\xCBt ph\xC8m.";
// Same bytes as kStallResult10. The language leaves open whether equal literals share an address,
// so tell results apart by number, not by pointer.
constexpr const char* kStallResult4 = "\xA7\xE8i ph\xACng \xAE\xB7 \xAE\xE3ng \xF6" "a h\xB5ng.";
constexpr const char* kStallResult5 = "H\xB5nh trang kh\xABng \xAE\xF1 ti\xD2n.";
constexpr const char* kStallResult6 = "H\xB5nh trang kh\xABng c\xDFn \xAE\xF1 kho\xB6n tr\xE8ng.";
constexpr const char* kStallResult7 = "S\xE8 ti\xD2n trong h\xB5nh trang \xAE\xB7 v\xAD\xEEt h\xB9n m\xF8" "c.";
constexpr const char* kStallResult8 = "H\xB5nh trang kh\xABng \xAE\xF1 kho\xB6ng tr\xE8ng.";
constexpr const char* kStallResult9 = "H\xB5nh trang \xAE\xE8i ph\xACng kh\xABng \xAE\xF1 kho\xB6ng tr\xE8ng.";
constexpr const char* kStallResult10 = "\xA7\xE8i ph\xACng \xAE\xB7 \xAE\xE3ng \xF6" "a h\xB5ng.";
constexpr const char* kStallResult11 = "S\xE8 ti\xD2n trong h\xB5nh trang \xAE\xE8i ph\xACng \xAE\xB7 v\xAD\xEEt h\xB9n m\xF8" "c.";
constexpr const char* kStallResult12 = "H\xB5nh trang kh\xABng c\xDFn \xAE\xF1 kho\xB6ng tr\xE8ng.";
constexpr const char* kStallResult13 = "S\xE8 l\xAD\xEEng v\xCBt ph\xC8m kh\xABng \xAE\xF1.";

}  // namespace itemtext
