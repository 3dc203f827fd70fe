// The logo's drop, bounce and settle.
#include "demo.h"

void updateLogo() {}
