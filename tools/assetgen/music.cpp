// Stand-in music: none yet, so the demo plays silently.
#include "assetgen.h"

bool writeMusic(const std::string&) { return true; } // silent until the track exists
