// Keys by what they say: P, M and the volume keys follow the letter or sign on the key in the
// keyboard's layout (its position only where the layout has no such key), and the keys a player
// bound in the settings, by name, follow their names the same way.
#pragma once

#include "platform/settings.h"

#include <SDL.h>

// The bound keys are looked up again at the next question: at a window's opening and when the
// layout changes.
void forgetBoundKeys();
// The key pressed pauses, mutes, steps the volume or quits: by its own key or a bound one.
bool keyDoes(const SDL_Keysym& key, Binding binding);
// A key the player bound to this binding is held now.
bool boundKeyHeld(const Uint8* state, Binding binding);
