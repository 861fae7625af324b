// Model timers.
#pragma once

void TIMER_Update();
