/* menu.c: probe that changes directory to argv[1] and executes argv[2] with the rest as its arguments, as the hand-over to the menu does. */
#include "sys.h"

int probe_main(int argc, char **argv, char **envp) {
    if (argc < 3) {
        put("usage: menu DIR PROGRAM [ARGS...]\n");
        return 2;
    }
    line("chdir", 1, (long[]){sys_chdir(argv[1])});
    flush();
    line("execve", 1, (long[]){sys_execve(argv[2], argv + 2, envp)});
    return 7;
}
