// Moving the configuration of the first five output channels to another
// protocol's stick order, so that every function stays with its stick.
#pragma once

#include <cstdint>

// old_map: the five-source stick order the configuration was made for (may be
// null).  Nothing happens when either map is missing or both are the same.
void RemapChannelsForProtocol(const uint8_t *old_map);
// The same from the order `from` to the order `to` (either may be null).
void RemapChannels(const uint8_t *from, const uint8_t *to);
