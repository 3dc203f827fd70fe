// Program entry: the demo takes no arguments.
#include "demo.h"

int main(int, char**) { return demoRun(); }
