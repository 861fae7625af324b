// Loading and saving of the configuration files.
#pragma once

#include <cstdint>

// "tx.ini" and "hardware.ini"
void CONFIG_LoadTx();
void CONFIG_SaveTxIfNeeded();
// Model files
uint8_t CONFIG_ReadModel(uint8_t model_num);
void CONFIG_SaveModelIfNeeded();
// Language files
void CONFIG_ReadLang(uint8_t idx);
