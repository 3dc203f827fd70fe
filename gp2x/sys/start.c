/* start.c: from the kernel's hand-off to main(), and from main() to exit(). */
#include <stdlib.h>

extern char** environ;
int main(int argc, char** argv, char** envp);
void __libc_init_array(void);
void __libc_fini_array(void);

void gp2x_start(int argc, char** argv, char** envp) __attribute__((noreturn));

void gp2x_start(int argc, char** argv, char** envp) {
    environ = envp;
    atexit(__libc_fini_array); // static destructors run at exit(), after atexit's later entries
    __libc_init_array();       // _init, then the constructors (the demo's effects among them)
    exit(main(argc, argv, envp));
}
