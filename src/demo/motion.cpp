// The moving texts and the logo's drop, bounce and settle, one 55 ms step at a time.
#include "demo.h"
#include "gfx.h"
#include "timeline.h"

constexpr Sint32 kOpeningStep = -5; // pixels per due step, leftward
constexpr Sint32 kLongStep = -4;
constexpr Sint32 kCreditsStep = -3; // rows per due step, upward

constexpr Sint32 kLogoTop = -260;       // held here through tick 160, above the screen
constexpr Sint32 kFirstFallStep = 5;
constexpr Sint32 kFinalFallStep = 8;
constexpr Sint32 kRiseStep = -3;
constexpr Sint32 kLogoFloor = 80;       // reaching it turns the fall into the rise
constexpr Sint32 kLogoCeiling = 30;     // reaching it on the rise starts the final fall
constexpr Sint32 kLogoRest = 50;        // the final fall is clamped here

static void moveScroll(Uint32& stamp, Sint32 step) {
    if (stepDue(stamp)) demo.scrollPos += step;
}

void moveOpeningScroller() { moveScroll(demo.stepStamp, kOpeningStep); }
void moveLongScroller() { moveScroll(demo.longScrollStamp, kLongStep); }
void moveCreditsRoll() { moveScroll(demo.stepStamp, kCreditsStep); }

void updateLogo() {
    if (demo.tick == kLogoScene.first) {
        demo.logoY = kLogoTop;
        demo.scrollPos = kLongScrollStart;
    }
    if (stepDue(demo.stepStamp)) { // renewed even while settled
        if (demo.logoMotion == kLogoFalling)
            demo.logoY += demo.logoBounce > kBounceFirstFall ? kFinalFallStep : kFirstFallStep;
        else if (demo.logoMotion == kLogoRising)
            demo.logoY += kRiseStep;
    }
    // Blit before the transitions: the frame that crosses a limit shows the crossing row.
    gfxBlitAt(demo.logoImage, demo.screen, kLogoX, demo.logoY);

    if (demo.logoY >= kLogoFloor) {
        demo.logoBounce = kBounceRising;
        demo.logoMotion = kLogoRising;
    } else if (demo.logoY <= kLogoCeiling && demo.logoBounce == kBounceRising) {
        demo.logoBounce = kBounceFinalFall;
        demo.logoMotion = kLogoFalling;
    }
    if (demo.logoBounce == kBounceFinalFall && demo.logoY >= kLogoRest) {
        demo.logoY = kLogoRest;
        demo.logoMotion = kLogoSettled;
    }
}
