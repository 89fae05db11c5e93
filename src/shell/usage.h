// The program's usage text: its options, keys and where its settings live.
#pragma once

extern const char* const Usage;
