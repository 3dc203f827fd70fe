// The player's keys and the words that say where the show is.
#include <cstdio>

#include "show_control.h"

ShowCommand showCommandOf(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return ShowCommand::None;
    switch (event.key.keysym.sym) {
    case SDLK_SPACE: return ShowCommand::Pause;
    case SDLK_LEFT: return ShowCommand::Back;
    case SDLK_RIGHT: return ShowCommand::Forward;
    case SDLK_HOME: return ShowCommand::Start;
    case SDLK_PERIOD: return ShowCommand::StepForward;
    case SDLK_COMMA: return ShowCommand::StepBack;
    default: return ShowCommand::None;
    }
}

std::string showStatusText(Uint32 ms, const char* doing) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u s%s%s", static_cast<unsigned>(ms / 1000),
                  static_cast<unsigned>(ms % 1000 / 100), doing ? ", " : "", doing ? doing : ""); // Uint32 is long on some targets
    return text;
}
