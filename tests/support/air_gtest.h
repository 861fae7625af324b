// The air driver of air_fixture.h as a GoogleTest fixture.
#pragma once

#include <gtest/gtest.h>

#include "support/air_fixture.h"

class AirFixture : public ::testing::Test, public AirDrive {
  protected:
    void SetUp() override { open_air(); }
    void TearDown() override { close_air(); }
};
