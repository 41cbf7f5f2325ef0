/* The shared library is the core archive taken whole; this file only gives the target a source. */
