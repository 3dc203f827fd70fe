/* dlfcn.h: the handheld's programs are linked statically; nothing can be loaded at run time. */
#ifndef GP2X_DLFCN_H
#define GP2X_DLFCN_H

#ifdef __cplusplus
extern "C" {
#endif

#define RTLD_LAZY 1
#define RTLD_NOW 2
#define RTLD_NOLOAD 4
#define RTLD_GLOBAL 0x100
#define RTLD_LOCAL 0

/* Always fail: dlopen() gives NULL, dlerror() says why. */
void* dlopen(const char* file, int mode);
void* dlsym(void* handle, const char* name);
int dlclose(void* handle);
char* dlerror(void);

#ifdef __cplusplus
}
#endif

#endif
