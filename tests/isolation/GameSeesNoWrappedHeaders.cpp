// Compiled with the game library's include paths and definitions: the SDL and stb folders, which only their
// wrapping engine modules add, must not be among them.
#include "game/GameComponents.h"

#if __has_include(<SDL.h>) || __has_include(<SDL_opengles2.h>)
#error "SDL's include folder reaches game code; link SDL2 PRIVATE in the engine module that wraps it"
#endif
#if __has_include(<stb_image.h>)
#error "stb's include folder reaches game code; link it PRIVATE in the engine module that wraps it"
#endif
