// The game server's weather message: {id 0x8D, u8 weather id}.
#include "core/WorldRegistrations.h"
#include "protocol/S2CDispatch.h"
#include "scene/KScenePlaceC.h"

namespace {

void OnWeather(plat::ByteReader& msg) {
    const uint8_t id = msg.u8();
    if (!msg.ok()) return;
    g_ScenePlace.SetWeather(id);
}

}  // namespace

void RegisterWeatherHandlers() {
    RegisterS2CHandler(S2C_WEATHER, 0, OnWeather);
}
