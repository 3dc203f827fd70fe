// The scene timeline: what each half-second tick shows, walked from the tables in timeline.h.
#include "timeline.h"

#include "demo.h"
#include "gfx.h"

static const Font* fontOf(FontSize size) {
    return size == FontSize::Big ? demo.bigFont : demo.smallFont;
}

static void putCentered(const TextLine& line, Sint32 top) {
    if (line.text) fontPutCentered(demo.screen, fontOf(line.font), top + line.y, line.text);
}

static void putAt(const TextLine& line, int x) {
    if (line.text) fontPutString(demo.screen, fontOf(line.font), x, line.y, line.text);
}

static void drawFireScene() {
    for (const PresetSwitch& s : kFirePresets)
        if (demo.tick >= s.fromTick) fire.setPreset(s.preset); // the last one reached decides
    fire.step();
    moveOpeningScroller();
    fontPutString(demo.screen, demo.smallFont, demo.scrollPos, kOpeningTextY, kOpeningText);
}

static void drawBobScene() {
    // Trails are drawn over the whole screen; where the frame left the black
    // to them (demoDrawFrame), a frame without trails is filled here.
    if (!bobs.draw()) gfxFill(demo.screen, 0, 0, 0);
    putAt(kBobCaption, kBobCaptionX);
}

static void drawPlasmaScene() {
    for (const PlasmaQuarter& q : kPlasmaQuarters) {
        if (!q.when.contains(demo.tick)) continue;
        plasma.draw(demo.screen, q.x0, q.y0);
        for (const TextLine& line : q.lines) putAt(line, q.textX);
    }
}

static void drawLogoScene() {
    putAt(kLogoHeading, kLogoHeadingX);
    updateLogo();
    if (demo.logoMotion != kLogoSettled) return; // the long scroller waits for the logo
    moveLongScroller();
    fontPutString(demo.screen, demo.smallFont, demo.scrollPos, kLongTextY, kLongText);
}

static void drawCreditsRoll() {
    moveCreditsRoll();
    for (const TextLine& line : kCreditLines) putCentered(line, demo.scrollPos);
    gfxFillRect(demo.screen, kCreditsBar.x, kCreditsBar.y, kCreditsBar.w, kCreditsBar.h, 0);
}

static void drawGreetings() {
    for (const Greeting& g : kGreetings) {
        if (!g.when.contains(demo.tick)) continue;
        if (g.farewell) {
            Mix_FadeOutMusic(kFadeOutMs); // repeated every frame; the mixer ignores all but the first
            gfxBlitAt(demo.zarImage, demo.screen, kZarLeftX, kZarY);
            gfxBlitAt(demo.zarImage, demo.screen, kZarRightX, kZarY);
        }
        for (const TextLine& line : g.lines) putCentered(line, 0);
    }
}

static void drawFinalScene() {
    if (kCreditsRoll.contains(demo.tick)) drawCreditsRoll();
    drawGreetings();
    gfxBlitAt(demo.logoImage, demo.screen, kLogoX, kFinalLogoY); // last: covers what it meets
}

void drawTimeline() {
    const Sint32 t = demo.tick;
    if (kFireScene.contains(t)) drawFireScene();
    if (kBobScene.contains(t)) drawBobScene();
    if (kPlasmaScene.contains(t)) drawPlasmaScene();
    if (kLogoScene.contains(t)) drawLogoScene();
    if (kCreditsReset.contains(t)) demo.scrollPos = kCreditsStart;
    if (kFinalScene.contains(t)) drawFinalScene();
}
