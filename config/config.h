// Loading and saving of the configuration files.
#pragma once

#include <cstdint>

// "tx.ini" and "hardware.ini"
// CONFIG_LoadTx: defaults, then "hardware.ini", then "tx.ini"; takes the
// change fingerprint.  CONFIG_SaveTxIfNeeded writes "tx.ini" once per change.
void CONFIG_LoadTx();
void CONFIG_SaveTxIfNeeded();
void CONFIG_WriteTx();
int CONFIG_LoadHardware();
// Model files
uint8_t CONFIG_ReadModel(uint8_t model_num);
void CONFIG_SaveModelIfNeeded();
// Language files
void CONFIG_ReadLang(uint8_t idx);
