// A fire whose palette holds a sentinel in every entry, so a test sees which entries a palette file wrote.
#ifndef FIRE_SENTINELS_H
#define FIRE_SENTINELS_H

#include <algorithm>
#include <iterator>
#include <memory>

#include "fire.h"

constexpr Sint32 kUntouched = 777; // not a 5-6-5 value any palette file gives

inline std::unique_ptr<FireEffect> fireWithSentinels() {
    auto f = std::make_unique<FireEffect>();
    std::fill(std::begin(f->palette), std::end(f->palette), kUntouched);
    return f;
}

#endif
