// Placeholder bodies until the effects land.
#include "bob_trails.h"
#include "fire.h"
#include "plasma.h"

FireEffect::FireEffect() : multiplier(128), divisor(513), heat() {}
void FireEffect::loadPalette(SDL_Surface* t) { target = t; }
void FireEffect::setPreset(int) {}
void FireEffect::step() {}

void PlasmaEffect::initPalette(const SDL_PixelFormat*) {}
void PlasmaEffect::initTable() {}
void PlasmaEffect::draw(SDL_Surface*, int, int) {}

bool Bob::load(const char*) { return true; }
void Bob::makePath(int) {}
BobTrails::BobTrails() : bobCount(2), pathIndex(0) {}
bool BobTrails::init(SDL_Surface* s) { screen = s; return true; }
void BobTrails::draw() {}
void BobTrails::stamp(int, int, int) {}
void BobTrails::decay() {}
