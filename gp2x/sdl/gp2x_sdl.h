/* gp2x_sdl.h: what the handheld's SDL drivers call in each other. */
#ifndef GP2X_SDL_H
#define GP2X_SDL_H

/* Feeds the sound device as much as it has room for, a whole block at a
 * time; nothing when no device is open. Called from the video driver's
 * updates and event pumps and from SDL_Delay: with no audio thread, the
 * program's own frames and waits keep the music going. */
void gp2x_audio_pump(void);

/* Shows a page waiting for the vertical blank once the blank has started;
 * nothing otherwise. Called as the pace waits, so that the wait for the
 * blank overlaps it rather than the next frame's drawing. Returns 1 while a
 * page still waits. */
int gp2x_video_pump(void);

/* From the system layer: fn runs just before the process is replaced by an
 * exec (null: nothing). */
void gp2x_at_exec(void (*fn)(void));

#endif
