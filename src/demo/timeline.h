// timeline: the schedule of the show as tables, and the text motions the timeline drives.
//
// Everything here is in ticks (half-seconds, demo.tick) and screen pixels.
// drawTimeline() walks these tables once a frame; tests and tools read them to
// know what a tick must show. Windows include both ends and never overlap
// within one table, except the plasma's quarters, each tested on its own.
#ifndef TIMELINE_H
#define TIMELINE_H

#include <SDL.h>

struct TickWindow {
    Sint32 first;
    Sint32 last;
    constexpr bool contains(Sint32 tick) const { return tick >= first && tick <= last; }
};

// The scenes, tested in this order; tick 0 belongs to none and stays black.
inline constexpr TickWindow kFireScene = {1, 79};
inline constexpr TickWindow kBobScene = {80, 129};
inline constexpr TickWindow kPlasmaScene = {130, 159};
inline constexpr TickWindow kLogoScene = {160, 239};
inline constexpr TickWindow kCreditsReset = {240, 240}; // black; the roll's start row is set
inline constexpr TickWindow kFinalScene = {241, 299};   // credits, greetings, the logo on top
inline constexpr TickWindow kCreditsRoll = {242, 254};

enum class FontSize { Small, Big };

struct TextLine {
    FontSize font;
    Sint32 y; // top row of the glyphs; in the credits, rows below the roll's top
    const char* text; // null: no line
};

// Fire presets switched on as the ticks pass: every switch reached is applied,
// in table order, each frame, so the last one reached decides. Before the first
// the preset of start-up (2) stays.
struct PresetSwitch {
    Sint32 fromTick;
    int preset;
};
inline constexpr PresetSwitch kFirePresets[] = {
    {11, 5}, {21, 7}, {31, 9}, {41, 8}, {51, 6}, {61, 4},
};

// Plasma quarters of 160x120, tested independently: from tick 135 two show at
// once, and the small lines stand in the quarter that is black at that time.
struct PlasmaQuarter {
    TickWindow when;
    int x0, y0; // top-left corner of the quarter
    int textX;
    TextLine lines[2];
};
inline constexpr PlasmaQuarter kPlasmaQuarters[] = {
    {{130, 139}, 0, 0, 0, {}},
    {{135, 144}, 160, 120, 0, {}},
    {{140, 149}, 160, 0, 0, {}},
    {{145, 154}, 0, 120, 0, {}},
    {{150, 159}, 160, 120, 185, {{FontSize::Small, 40, "But we did"}, {FontSize::Small, 60, "not give up"}}},
    {{155, 159}, 0, 0, 25, {{FontSize::Small, 160, "and quickly"}, {FontSize::Small, 180, "made this."}}},
};

// The credits roll, each line centred; y counts from the roll's top row (scrollPos).
inline constexpr TextLine kCreditLines[] = {
    {FontSize::Big, 0, "CODE"},     {FontSize::Small, 35, "Tolmek"},
    {FontSize::Small, 55, "Varnok"}, {FontSize::Big, 85, "GFX"},
    {FontSize::Small, 120, "Murkwell"}, {FontSize::Big, 150, "MUSIC"},
    {FontSize::Small, 185, "byteHowler"},
};
// Covers whatever of the roll has climbed into the top rows (x, y, w, h).
inline constexpr SDL_Rect kCreditsBar = {60, 0, 200, 20};

// Greetings, two ticks each, every line centred. The farewell window also
// starts the music's fade and flanks the name with the keyed image.
struct Greeting {
    TickWindow when;
    bool farewell;
    TextLine lines[2];
};
inline constexpr Greeting kGreetings[] = {
    {{255, 256}, false, {{FontSize::Big, 160, "GREETZ"}}},
    {{257, 258}, false, {{FontSize::Big, 160, "Qvo"}, {FontSize::Small, 190, "Thanx for the compo!"}}},
    {{259, 260}, false, {{FontSize::Big, 160, "Oxivar"}, {FontSize::Small, 190, "Keep making GP32/GP2X demos!"}}},
    {{261, 262}, false, {{FontSize::Big, 160, "Trelix"}}},
    {{263, 264}, false, {{FontSize::Big, 160, "Umbrost"}}},
    {{265, 266}, false, {{FontSize::Big, 160, "Kolvy"}}},
    {{267, 268}, false, {{FontSize::Big, 160, "Nimbrel"}}},
    {{269, 270}, false, {{FontSize::Big, 160, "Vortmund"}}},
    {{271, 272}, false, {{FontSize::Big, 160, "Sablor"}}},
    {{273, 274}, false, {{FontSize::Big, 160, "Drowsand"}}},
    {{275, 276}, false, {{FontSize::Big, 160, "Quenth"}}},
    {{277, 278}, true, {{FontSize::Big, 160, "Ivorel"}}},
    {{279, 280}, false, {{FontSize::Small, 160, "and all other we forget to mention..."}}},
};
inline constexpr int kFadeOutMs = 2000;
inline constexpr int kZarLeftX = 50, kZarRightX = 238, kZarY = 160;

// The single texts and their fixed places.
inline constexpr const char* kOpeningText =
    "Deadline for gp2x demo compo was coming... And We don't have any idea.";
inline constexpr int kOpeningTextY = 100;
inline constexpr TextLine kBobCaption = {FontSize::Small, 190, "All we got some oldskool effects."};
inline constexpr int kBobCaptionX = 30;
inline constexpr TextLine kLogoHeading = {FontSize::Small, 10, "So we present to you;"};
inline constexpr int kLogoHeadingX = 70;
inline constexpr const char* kLongText =
    "We want more GP2X demos. Lets help us to create a scene for GP2X. We want to wake you. "
    "Zorvane gp2x coders, graphicians, musicians and make some DEMOS!";
inline constexpr int kLongTextY = 180;
inline constexpr int kLogoX = 60;      // the logo's column, in its scene and at the end
inline constexpr int kFinalLogoY = 20; // the logo's row over the credits and greetings

// Start values of the shared scroll coordinate, set in every frame of their tick.
inline constexpr Sint32 kLongScrollStart = 320; // tick 160: just past the right edge
inline constexpr Sint32 kCreditsStart = 240;    // tick 240: just below the bottom edge

// Logo modes (demo.logoMotion) and bounce phases (demo.logoBounce).
enum : Sint32 { kLogoRising = 0, kLogoFalling = 1, kLogoSettled = 2 };
enum : Sint32 { kBounceFirstFall = 0, kBounceRising = 1, kBounceFinalFall = 2 };

// Text motions: when the stamp's 55 ms step is due, move demo.scrollPos by the
// motion's step. Called before the text is drawn in the same frame.
void moveOpeningScroller(); // -5 x per step, on stepStamp
void moveLongScroller();    // -4 x per step, on longScrollStamp
void moveCreditsRoll();     // -3 rows per step, on stepStamp

#endif
