// Loading and saving of the configuration files.
#pragma once

#include <cstdint>

// "tx.ini" and "hardware.ini"
// CONFIG_LoadTx: defaults, then "hardware.ini", then "tx.ini"; takes the
// change fingerprint.  A current model of 0 is taken as model 1.
// CONFIG_SaveTxIfNeeded writes "tx.ini" once per change, and never before
// CONFIG_LoadTx ran.  Both writers return false when the file could not be
// written (the old one stays).
void CONFIG_LoadTx();
bool CONFIG_SaveTxIfNeeded();
bool CONFIG_WriteTx();
int CONFIG_LoadHardware();
// Model files: "models/model%d.ini", model 0 being "models/default.ini"
// (config/model.cpp), the reset defaults, which are read but never written.
// CONFIG_ReadModel loads a model (always 1) and takes the change
// fingerprint; CONFIG_SaveModelIfNeeded writes the current model when it
// differs from it, and never a model that was not read.
uint8_t CONFIG_ReadModel(uint8_t model_num);
bool CONFIG_SaveModelIfNeeded();            // false when a save failed
bool CONFIG_WriteModel(uint8_t model_num);  // false when the file could not be written
// The first rejected line of the last CONFIG_ReadModel: 0 when every line was
// taken, INI_MISSING (-1) when the file was missing, INI_UNREADABLE (-2) when
// it could not be read.  A model whose file could not be read, or gave not
// one line, counts as unchanged at first: the file is not replaced by the
// defaults unless the pilot changes the model (or saves it explicitly).
int CONFIG_ModelLoadError();
bool CONFIG_IsModelChanged();
// Stops the protocol and loads model 0 under the current model's number.
void CONFIG_ResetModel();
// Templates replace the mixing part of the loaded model: "template/" + name,
// or the n-th (1-based) ".ini" file there.  False on any rejected line.
bool CONFIG_ReadTemplate(const char *file_name);
bool CONFIG_ReadTemplateByIndex(unsigned n);
// The main-page layout (elements and quick pages) of a layout file or of
// another model's file.  False on any rejected line.
bool CONFIG_ReadLayout(const char *path);
// Icons: dst (24 bytes) := "modelico/" + file name.
void CONFIG_ParseIconName(char *dst, const char *file_name);
uint32_t CONFIG_ParseModelType(const char *text);  // ModelType; "heli" when unknown
const char *CONFIG_GetIcon(uint32_t type);
const char *CONFIG_GetCurrentIcon();
// Language files
void CONFIG_ReadLang(uint8_t idx);
// The n-th (1-based) file of dir, in directory order, among those whose name
// passes match: its name in name_out (13 bytes).  False when there are fewer;
// name_out is then scratch.
bool CONFIG_FindNthFile(const char *dir, bool (*match)(const char *name), unsigned n, char *name_out);
