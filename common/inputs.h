// Input sources: numbering, names, switch positions, stick-mode mapping and
// the movement watcher.
#pragma once

#include <cstdint>

char *INPUT_SourceName(char *str, unsigned src);
void INPUT_CheckChanges();
