/* The smallest host of the standard-functions component: it opens the
 * component (linked, or loaded at run time from the path given as argument),
 * creates an instance, takes the function table, calls two functions found by
 * their English names through a call context, and releases the instance. */
#include <stdio.h>
#include <string.h>

#include "tvstd/abi.h"

#ifdef _WIN32
#include <windows.h>
static TvEntry LoadEntry(const char* path) {
  HMODULE h = LoadLibraryA(path);
  return h ? (TvEntry)(void (*)(void))GetProcAddress(h, "DLL_bCommande") : NULL;
}
static tv_addr_t HostModule(void) { return (tv_addr_t)GetModuleHandleA(NULL); }
#else
#include <dlfcn.h>
static TvEntry LoadEntry(const char* path) {
  void* h = dlopen(path, RTLD_NOW);
  TvEntry entry = NULL;
  if (h) *(void**)&entry = dlsym(h, "DLL_bCommande");
  return entry;
}
static tv_addr_t HostModule(void) { return (tv_addr_t)dlopen(NULL, RTLD_NOW); }
#endif

static TvEntry entry;
static TvHostDescription desc;
static tv_addr_t instance;
static char result[65536];

/* Calls the function named NAME with ARGC arguments of the declared forms of
 * its first overload with that many parameters; answers its result type, or -1. */
static int Call(const char* name, int argc, void** values, const uint8_t* types,
                const uint16_t* sizes) {
  const TvFunctionEntry* table = (const TvFunctionEntry*)desc.functionTable;
  uint8_t flags[4] = {0};
  int i, k;
  for (i = 0; i < desc.functionCount; ++i) {
    if (strcmp(table[i].nameEn, name) != 0) continue;
    for (k = 0; k < table[i].overloadCount; ++k) {
      TvCallContext ctx;
      if ((table[i].signatures[k].count & 0x7F) != argc) continue;
      memset(&ctx, 0, sizeof ctx);
      memset(result, 0, sizeof result);
      ctx.overload = (int16_t)k;
      ctx.argCount = (int16_t)argc;
      ctx.argValues = (tv_addr_t)values;
      ctx.argTypes = (tv_addr_t)types;
      ctx.argSizes = (tv_addr_t)sizes;
      ctx.argFlags = (tv_addr_t)flags;
      ctx.resultType = table[i].signatures[k].result;
      ctx.resultBuffer = (tv_addr_t)result;
      ctx.resultCapacity = sizeof result - 1;
      ctx.instance = instance;
      if (!table[i].routine(&ctx)) return -1;
      if (ctx.error.items) entry(TV_CMD_RELEASE_RECORD, 0, (tv_addr_t)&ctx.error);
      return ctx.resultType;
    }
  }
  return -1;
}

int main(int argc, char** argv) {
  uint32_t version = 0;
  int32_t number = -4;
  char date[] = "20240101";
  void* values[2];
  uint8_t types[2] = {0, TV_T_LONG};
  uint16_t sizes[2] = {0, 4};
  int16_t even;
  entry = argc > 1 ? LoadEntry(argv[1]) : DLL_bCommande;
  if (!entry) return fprintf(stderr, "host: cannot load %s\n", argv[1]), 2;
  if (!entry(TV_CMD_VERSION, 0, (tv_addr_t)&version) || version != 5) return 2;
  if (!entry(TV_CMD_CREATE, HostModule(), (tv_addr_t)&instance) || !instance) return 2;
  desc.hostModule = HostModule();
  entry(TV_CMD_DESCRIBE, 0, (tv_addr_t)&desc);

  values[1] = &number;
  if (Call("IsEven", 1, values, types, sizes) != TV_R_BOOL) return 1;
  memcpy(&even, result, sizeof even);
  printf("%d\n", even != 0);

  values[1] = date;
  types[1] = TV_T_STRING;
  sizes[1] = (uint16_t)sizeof date;
  if (Call("DateToString", 1, values, types, sizes) != TV_R_STRING) return 1;
  printf("%s\n", result);

  entry(TV_CMD_RELEASE, instance, 0);
  return 0;
}
