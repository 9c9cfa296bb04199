#pragma once
// The program's name where its windows show it: in the main window's title
// ("WINTESSEL - name") and as the caption of its warning boxes.

#include <windows.h>

// Title "WINTESSEL - name", or "WINTESSEL - (untitled)" when name is empty.
void settitle(HWND window, const char* name);

// Formats format with argument ("(untitled)" when it is empty) and shows it
// in a warning box captioned "WINTESSEL".
void warnbox(HWND owner, const char* format, const char* argument);
