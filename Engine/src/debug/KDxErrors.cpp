// Names of DirectDraw, DirectInput and DirectSound error codes, searched in
// table order so that shared codes (the generic failure, for one) show the
// first name of their table.
#include <cstddef>
#include <cstdint>

#include "engine/KDebug.h"

namespace {

// Pairs a result code with its symbolic name. The code is unsigned, so the tables can hold values
// with the top bit set without a sign conversion.
struct DxName {
    uint32_t code;
    const char* name;
};

// Puts a decimal error number into the low half of a DirectDraw result: DD(562) is 0x88760232. The
// number must fit in 16 bits, or the OR would disturb the upper half.
constexpr uint32_t DD(uint32_t c) { return 0x88760000u | c; }
// The same for DirectSound, with another upper half: DS(10) is 0x8878000A.
constexpr uint32_t DS(uint32_t c) { return 0x88780000u | c; }
constexpr uint32_t kGeneric = 0x80004005u;       // failure
constexpr uint32_t kNotImpl = 0x80004001u;       // not implemented
constexpr uint32_t kNoInterface = 0x80004002u;   // no such interface
constexpr uint32_t kOutOfMemory = 0x8007000Eu;   // out of memory
constexpr uint32_t kInvalidArg = 0x80070057u;    // invalid argument
constexpr uint32_t kAccessDenied = 0x80070005u;  // access denied
constexpr uint32_t kNoAggregation = 0x80040110u; // class without aggregation
// Wraps a Windows system error number as a result code: Win32(1247) is 0x800704DF.
constexpr uint32_t Win32(uint32_t e) { return 0x80070000u | e; }

// The shared codes carry a different name in each table, so a code is looked up in the table of
// the interface that returned it.
const DxName kDirectDraw[] = {
    {DD(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {kGeneric, "DDERR_GENERIC"},
    {DD(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {DD(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {DD(120), "DDERR_INVALIDMODE"},
    {DD(100), "DDERR_INVALIDCAPS"},
    {DD(145), "DDERR_INVALIDPIXELFORMAT"},
    {DD(130), "DDERR_INVALIDOBJECT"},
    {kInvalidArg, "DDERR_INVALIDPARAMS"},
    {DD(160), "DDERR_LOCKEDSURFACES"},
    {DD(180), "DDERR_NOALPHAHW"},
    {DD(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {DD(565), "DDERR_NODIRECTDRAWHW"},
    {DD(223), "DDERR_NOEMULATION"},
    {DD(225), "DDERR_NOEXCLUSIVEMODE"},
    {DD(230), "DDERR_NOFLIPHW"},
    {DD(587), "DDERR_NOMIPMAPHW"},
    {DD(250), "DDERR_NOOVERLAYHW"},
    {DD(280), "DDERR_NOZBUFFERHW"},
    {kOutOfMemory, "DDERR_OUTOFMEMORY"},
    {DD(380), "DDERR_OUTOFVIDEOMEMORY"},
    {DD(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {DD(430), "DDERR_SURFACEBUSY"},
    {kNotImpl, "DDERR_UNSUPPORTED"},
};

// Order matters: kAccessDenied is listed twice, so a lookup gives DIERR_ACQUIRED and does not
// reach DIERR_HANDLEEXISTS. Sorting the table could change the name reported.
const DxName kDirectInput[] = {
    {kAccessDenied, "DIERR_ACQUIRED"},
    {Win32(1247), "DIERR_ALREADYINITIALIZED"},
    {Win32(119), "DIERR_BADDRIVERVER"},
    {Win32(1153), "DIERR_BETADIRECTINPUTVERSION"},
    {0x80040201u, "DIERR_DEVICEFULL"},
    {0x80040154u, "DIERR_DEVICENOTREG"},
    {0x80040208u, "DIERR_EFFECTPLAYING"},
    {0x80040204u, "DIERR_HASEFFECTS"},
    {kGeneric, "DIERR_GENERIC"},
    {kAccessDenied, "DIERR_HANDLEEXISTS"},
    {0x80040206u, "DIERR_INCOMPLETEEFFECT"},
    {Win32(30), "DIERR_INPUTLOST"},
    {kInvalidArg, "DIERR_INVALIDPARAM"},
    {0x80040202u, "DIERR_MOREDATA"},
    {kNoAggregation, "DIERR_NOAGGREGATION"},
    {kNoInterface, "DIERR_NOINTERFACE"},
    {Win32(12), "DIERR_NOTACQUIRED"},
    {0x80040207u, "DIERR_NOTBUFFERED"},
    {0x80040203u, "DIERR_NOTDOWNLOADED"},
    {0x80040205u, "DIERR_NOTEXCLUSIVEACQUIRED"},
    {Win32(2), "DIERR_NOTFOUND"},
    {Win32(21), "DIERR_NOTINITIALIZED"},
    {Win32(1150), "DIERR_OLDDIRECTINPUTVERSION"},
    {kOutOfMemory, "DIERR_OUTOFMEMORY"},
    {kNotImpl, "DIERR_UNSUPPORTED"},
};

// These codes do not repeat within the table, so its order does not affect the result.
const DxName kDirectSound[] = {
    {DS(10), "DSERR_ALLOCATED"},
    {DS(130), "DSERR_ALREADYINITIALIZED"},
    {DS(100), "DSERR_BADFORMAT"},
    {DS(150), "DSERR_BUFFERLOST"},
    {DS(30), "DSERR_CONTROLUNAVAIL"},
    {kGeneric, "DSERR_GENERIC"},
    {DS(50), "DSERR_INVALIDCALL"},
    {kInvalidArg, "DSERR_INVALIDPARAM"},
    {kNoAggregation, "DSERR_NOAGGREGATION"},
    {DS(120), "DSERR_NODRIVER"},
    {kNoInterface, "DSERR_NOINTERFACE"},
    {DS(160), "DSERR_OTHERAPPHASPRIO"},
    {kOutOfMemory, "DSERR_OUTOFMEMORY"},
    {DS(70), "DSERR_PRIOLEVELNEEDED"},
    {DS(170), "DSERR_UNINITIALIZED"},
    {kNotImpl, "DSERR_UNSUPPORTED"},
};

// Takes the table by reference, so its length comes from the type and new rows need no count.
// Failure codes are negative as int; the cast restores the unsigned form stored in the table. An
// unlisted code gives null.
template <size_t N>
const char* Find(const DxName (&table)[N], int code) {
    for (const DxName& e : table)
        if (e.code == static_cast<uint32_t>(code)) return e.name;
    return nullptr;
}

const char* Show(const char* name, const char* unknown) {
    const char* text = name ? name : unknown;
    // The text goes through "%s" so that it is not read as a format string. g_MessageBox also
    // sends it to the debug log.
    g_MessageBox("%s", text);
    return text;
}

}  // namespace

// These three lookups have no side effects and return null for an unlisted code.
const char* g_DDErrorName(int code) { return Find(kDirectDraw, code); }
const char* g_DIErrorName(int code) { return Find(kDirectInput, code); }
const char* g_DSErrorName(int code) { return Find(kDirectSound, code); }

// These three also show the text, and return the unknown text instead of null. Call them only
// after a failure: 0 is in no table and would bring up the unknown message. g_DSError with
// 0x8878001E finds DS(30) and shows DSERR_CONTROLUNAVAIL.
const char* g_DDError(int code) { return Show(g_DDErrorName(code), "Unknown DirectDraw Errors !"); }
const char* g_DIError(int code) { return Show(g_DIErrorName(code), "Unknown DirectInput Errors !"); }
const char* g_DSError(int code) { return Show(g_DSErrorName(code), "Unknown DirectSound Errors !"); }
