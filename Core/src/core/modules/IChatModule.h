// The chat channels.
#pragma once

#include "core/WorldModules.h"

class IChatModule {
public:
    // Delivers a text on a channel (-1: the system) from a sender.
    virtual void SendChannelText(int /*channel*/, const char* /*sender*/, const char* /*text*/, int /*length*/) {}

protected:
    ~IChatModule() = default;
};
