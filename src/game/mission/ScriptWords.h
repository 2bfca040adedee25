// The command words the script machine executes itself: the core set of
// CProgram and the event words of CEventProgram. A word is the CRC of the
// command's name (without "CMD_") with the low byte set to its parameter
// bytes; the event words are fixed values that are not CRCs of their names,
// and two of them have no name at all. The data builder's script assembler
// takes its fixed words from here.
#pragma once

#include <cstdint>

namespace ScriptWords {

constexpr uint32_t kAssignFF = 0xffc58608;
constexpr uint32_t kAssignFi = 0x5414bb08;
constexpr uint32_t kAddFFF = 0x4f48e10c;
constexpr uint32_t kAddFFi = 0xe499dc0c;
constexpr uint32_t kSubFFF = 0xf8c3480c;
constexpr uint32_t kSubFFi = 0x5312750c;
constexpr uint32_t kSubFiF = 0xeadf700c;
constexpr uint32_t kMulFFF = 0x7012110c;
constexpr uint32_t kMulFFi = 0xdbc32c0c;
constexpr uint32_t kDivFFF = 0xbbce190c;
constexpr uint32_t kDivFFi = 0x101f240c;
constexpr uint32_t kAndFFF = 0xeed3c20c;
constexpr uint32_t kAndFFi = 0x4502ff0c;
constexpr uint32_t kOrFFF = 0x7664700c;
constexpr uint32_t kOrFFi = 0xddb54d0c;
constexpr uint32_t kXorFFF = 0x3869aa0c;
constexpr uint32_t kXorFFi = 0x93b8970c;
constexpr uint32_t kAndLogFFF = 0xd5c05a0c;
constexpr uint32_t kAndLogFFi = 0x7e11670c;
constexpr uint32_t kOrLogFFF = 0x28bf6c0c;
constexpr uint32_t kOrLogFFi = 0x836e510c;
constexpr uint32_t kCompareFii = 0x7d04e60c;
constexpr uint32_t kCompareFiF = 0xd6d5db0c;
constexpr uint32_t kIfF = 0xb2995d04;
constexpr uint32_t kElse = 0x6e8e7d00;
constexpr uint32_t kBeginBlock = 0x15fbbb00;
constexpr uint32_t kEndBlock = 0x00827700;
constexpr uint32_t kLabel = 0xf49c3204;
constexpr uint32_t kGoto = 0x69557404;
constexpr uint32_t kPushF = 0x75f3ce04;
constexpr uint32_t kPushi = 0xde22f304;
constexpr uint32_t kLocali = 0xe3877404;
constexpr uint32_t kCallii = 0xf0cee008;
constexpr uint32_t kReturn = 0xc46d0200;
constexpr uint32_t kReturnF = 0xe3041204;
constexpr uint32_t kSysRandom = 0x22b3d904;
constexpr uint32_t kSysTimerSet = 0x7d0a1a04;
constexpr uint32_t kSysTimerGet = 0x66251100;
constexpr uint32_t kSysTimerZero = 0x47297700;
constexpr uint32_t kSysClock = 0x57cbba00;
constexpr uint32_t kSysMessage = 0x87e85c04;
constexpr uint32_t kSysPlaySFX = 0x206bbc04;
constexpr uint32_t kSysPlaySFXObj = 0xc15e0804;
constexpr uint32_t kSysFatal = 0xd1605604;

// The whole core set. The assembler holds a core command written by name to
// its parameter count: with any other count it would be a word that no
// dispatcher knows.
constexpr uint32_t kCoreSet[] = {
    kAssignFF,   kAssignFi,   kAddFFF,        kAddFFi,    kSubFFF,      kSubFFi,      kSubFiF,       kMulFFF,
    kMulFFi,     kDivFFF,     kDivFFi,        kAndFFF,    kAndFFi,      kOrFFF,       kOrFFi,        kXorFFF,
    kXorFFi,     kAndLogFFF,  kAndLogFFi,     kOrLogFFF,  kOrLogFFi,    kCompareFii,  kCompareFiF,   kIfF,
    kElse,       kBeginBlock, kEndBlock,      kLabel,     kGoto,        kPushF,       kPushi,        kLocali,
    kCallii,     kReturn,     kReturnF,       kSysRandom, kSysTimerSet, kSysTimerGet, kSysTimerZero, kSysClock,
    kSysMessage, kSysPlaySFX, kSysPlaySFXObj, kSysFatal,
};

// Event words (given by value).
constexpr uint32_t kSysEventEnable = 0x7bdd4804;
constexpr uint32_t kSysEventDisable = 0x08709504;
constexpr uint32_t kSysEventSet = 0xe7191c04;
constexpr uint32_t kEventEnableAll = 0x84857300;
constexpr uint32_t kEventDisableAll = 0x2730f900;

}  // namespace ScriptWords
