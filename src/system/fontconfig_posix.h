// fontconfig, loaded when first needed so that the component runs on a
// machine without it: the few calls the font list and the text metrics use.
#pragma once

namespace tvstd::sys {

struct FcFontSet {
  int nfont;
  int sfont;
  void** fonts;
};

struct Fontconfig {
  void* (*initLoadConfigAndFonts)();
  void (*configDestroy)(void*);
  void* (*patternCreate)();
  void (*patternDestroy)(void*);
  int (*patternGetString)(const void*, const char*, int, unsigned char**);
  void* (*nameParse)(const unsigned char*);
  int (*configSubstitute)(void*, void*, int);
  void (*defaultSubstitute)(void*);
  void* (*fontMatch)(void*, void*, int*);
  void* (*objectSetBuild)(const char*, ...);
  void (*objectSetDestroy)(void*);
  FcFontSet* (*fontList)(void*, void*, void*);
  void (*fontSetDestroy)(FcFontSet*);
};

// The library's calls, or nullptr when it or any of them is missing.
const Fontconfig* LoadFontconfig();

}  // namespace tvstd::sys
