// The protocol framework: the one way the system talks to the radio.
#pragma once

void PROTOCOL_InitModules();
void PROTOCOL_CheckDialogs();
