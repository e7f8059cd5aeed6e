// S2C_PARTNER: the server's word about the client's partners goes whole to
// the partner control, which reads it itself.
#include "core/modules/IPartnerModule.h"
#include "protocol/S2CDispatch.h"

namespace {

void OnPartner(plat::ByteReader& msg) { g_Modules.partners->OnSyncPacket(msg.data(), static_cast<uint32_t>(msg.size())); }

const S2CHandlerRegistrar kPartner(S2C_PARTNER, 0, OnPartner);

}  // namespace
