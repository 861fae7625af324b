// What the framework answers for the loaded protocol from the protocol
// table: channel counts, auto-bind and telemetry.
#pragma once

#include <gtest/gtest.h>

#include "protocol/protocols.h"

inline void expect_table_answers(const char *name, int channels, int def, int autobind, int telem_state, int telem_type)
{
    EXPECT_EQ(PROTOCOL_NumChannels(), channels) << name;
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), def) << name;
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), autobind) << name;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), telem_state) << name;
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), telem_type) << name;
}
