/* layer.h: what the system layer's files share with each other. Internal. */
#ifndef GP2X_LAYER_H
#define GP2X_LAYER_H

/* Called just before the process is replaced: nothing of ours may outlive it
 * (a pending timer's signal would reach the menu program). */
void gp2x_before_exec(void);
/* Sets the function gp2x_before_exec calls first (null for none): the video
 * driver's, which puts back the display registers it changed, since the
 * program hands over without SDL_Quit. */
void gp2x_at_exec(void (*fn)(void));

/* newlib's names for the plain calls, defined in newlib_calls.c. */
int _open(const char* path, int flags, int mode);
int _read(int fd, void* buf, unsigned n);
int _close(int fd);

#endif
