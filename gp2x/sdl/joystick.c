/* SDL 1.2 joystick driver for the GP2X: the pad read from /dev/GPIO, as joystick 0 with 19 buttons.
 *
 * Reading the device gives the buttons held as one 32-bit word, bit n for
 * button n in the numbering the handheld's own SDL reported (START 8,
 * VOLUP 16, VOLDOWN 17; the full table is in devices.h). Every update
 * compares it with the last word seen; the first update after opening sees
 * the buttons already held as presses, as SDL's Linux joystick driver does
 * with the kernel's initial events. Without the device there is no joystick.
 */
#include "SDL_config.h"

#include <fcntl.h>
#include <unistd.h>

#include "SDL_events.h"
#include "SDL_joystick.h"
#include "SDL_sysjoystick.h"
#include "SDL_joystick_c.h"
#include "devices.h"

struct joystick_hwdata {
	Uint32 held; /* the buttons last reported */
};

static int padFd = -1;

int SDL_SYS_JoystickInit(void)
{
	padFd = open(GP2X_PAD_DEVICE, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	return padFd >= 0 ? 1 : 0;
}

const char *SDL_SYS_JoystickName(int index)
{
	return index == 0 && padFd >= 0 ? "GP2X pad" : NULL;
}

int SDL_SYS_JoystickOpen(SDL_Joystick *joystick)
{
	if (joystick->index != 0 || padFd < 0) {
		SDL_SetError("No such joystick");
		return -1;
	}
	joystick->hwdata = SDL_calloc(1, sizeof *joystick->hwdata);
	if (!joystick->hwdata) {
		SDL_OutOfMemory();
		return -1;
	}
	joystick->nbuttons = GP2X_PAD_BUTTONS;
	joystick->naxes = 0;
	joystick->nhats = 0;
	joystick->nballs = 0;
	return 0;
}

void SDL_SYS_JoystickUpdate(SDL_Joystick *joystick)
{
	Uint8 raw[4];
	Uint32 now, changed;
	int i;
	if (padFd < 0 || !joystick->hwdata) return;
	lseek(padFd, 0, SEEK_SET); /* the device ignores it; a file standing in for it needs it */
	if (read(padFd, raw, sizeof raw) != (ssize_t)sizeof raw) return;
	now = (Uint32)raw[0] | (Uint32)raw[1] << 8 | (Uint32)raw[2] << 16 | (Uint32)raw[3] << 24;
	changed = (now ^ joystick->hwdata->held) & ((1u << GP2X_PAD_BUTTONS) - 1);
	for (i = 0; changed; ++i, changed >>= 1)
		if (changed & 1) SDL_PrivateJoystickButton(joystick, (Uint8)i, (now >> i) & 1 ? SDL_PRESSED : SDL_RELEASED);
	joystick->hwdata->held = now;
}

void SDL_SYS_JoystickClose(SDL_Joystick *joystick)
{
	SDL_free(joystick->hwdata);
	joystick->hwdata = NULL;
}

void SDL_SYS_JoystickQuit(void)
{
	if (padFd >= 0) close(padFd);
	padFd = -1;
}
