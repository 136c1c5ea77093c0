#pragma once
#include "audio_backend/channel.h"

#include <cstdint>

namespace kelvora {

// An FX stage: edits a block in place in the channel's format.
class Effect {
public:
    virtual ~Effect() = default;
    virtual void Process(void* buffer, uint32_t bytes, const ChannelInfo& info) = 0;
};

} // namespace kelvora
