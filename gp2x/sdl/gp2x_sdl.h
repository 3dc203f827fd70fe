/* gp2x_sdl.h: what the handheld's SDL drivers call in each other. */
#ifndef GP2X_SDL_H
#define GP2X_SDL_H

/* Feeds the sound device as much as it has room for, a whole block at a
 * time, one block a frame (see gp2x_audio_frame); nothing when no device is
 * open. Called as SDL_Delay waits: with no audio thread, the program's own
 * waits keep the music going. */
void gp2x_audio_pump(void);

/* The same, only while the device holds less than a block: from the video
 * driver's updates and event pumps, for a program that never waits. */
void gp2x_audio_keep_fed(void);

/* A frame has been handed to the display: the pump may mix one more block.
 * Decoding a block of music costs a quarter of a frame's cycles or more, so
 * two in one frame would take it past its 1/60 s; one a frame is nearly
 * three times what the sound needs. */
void gp2x_audio_frame(void);

/* Shows a page waiting for the vertical blank once the blank has started;
 * nothing otherwise. Called as the pace waits, so that the wait for the
 * blank overlaps it rather than the next frame's drawing. Returns 1 while a
 * page still waits. */
int gp2x_video_pump(void);

/* From the system layer: fn runs just before the process is replaced by an
 * exec (null: nothing). */
void gp2x_at_exec(void (*fn)(void));

#endif
