// The game's own letter and sign keys and the player's bound keys, each found where the
// keyboard's layout has it now.
#include "platform/sdl/sdl_keys.h"

namespace {

// A key of the game's own, by what it says, with the position it falls back to.
struct OwnKey {
  Binding binding;
  SDL_Keycode says;
  SDL_Scancode fallback;
};

constexpr OwnKey OwnKeys[] = {
    {BindPause, SDLK_p, SDL_SCANCODE_P},
    {BindMute, SDLK_m, SDL_SCANCODE_M},
    {BindQuieter, SDLK_MINUS, SDL_SCANCODE_MINUS},
    {BindQuieter, SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS},
    {BindLouder, SDLK_EQUALS, SDL_SCANCODE_EQUALS},
    {BindLouder, SDLK_PLUS, SDL_SCANCODE_UNKNOWN},
    {BindLouder, SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS},
};

bool resolved = false;
SDL_Scancode bound[BindingCount][MaxBoundKeys];

// Where the layout has the key that says this; the fallback where no key does.
SDL_Scancode whereIs(SDL_Keycode says, SDL_Scancode fallback) {
  SDL_Scancode at = SDL_GetScancodeFromKey(says);
  return at != SDL_SCANCODE_UNKNOWN ? at : fallback;
}

void resolve() {
  if (resolved) return;
  resolved = true;
  for (int b = 0; b < BindingCount; ++b)
    for (int k = 0; k < MaxBoundKeys; ++k) {
      const std::string& name = settings.boundKeys[b][k];
      bound[b][k] = name.empty() ? SDL_SCANCODE_UNKNOWN
                                 : whereIs(SDL_GetKeyFromName(name.c_str()),
                                           SDL_GetScancodeFromName(name.c_str()));
    }
}

} // namespace

void forgetBoundKeys() {
  resolved = false;
}

bool keyDoes(const SDL_Keysym& key, Binding binding) {
  resolve();
  // Pause and Escape keep their places, as every layout has them.
  if (binding == BindPause && key.scancode == SDL_SCANCODE_PAUSE) return true;
  if (binding == BindQuit && key.scancode == SDL_SCANCODE_ESCAPE) return true;
  for (const OwnKey& own : OwnKeys)
    if (own.binding == binding &&
        (key.sym == own.says || (own.fallback != SDL_SCANCODE_UNKNOWN &&
                                 SDL_GetScancodeFromKey(own.says) == SDL_SCANCODE_UNKNOWN &&
                                 key.scancode == own.fallback)))
      return true;
  for (SDL_Scancode at : bound[binding])
    if (at != SDL_SCANCODE_UNKNOWN && key.scancode == at) return true;
  return false;
}

bool boundKeyHeld(const Uint8* state, Binding binding) {
  resolve();
  for (SDL_Scancode at : bound[binding])
    if (at != SDL_SCANCODE_UNKNOWN && state[at]) return true;
  return false;
}
