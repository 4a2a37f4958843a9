// Sanitizer suppressions for the findings that belong to the font and drawing libraries, built
// into the label tests.
//
// glib, pango, fontconfig, cairo, HarfBuzz and FreeType are not built with ThreadSanitizer,
// and glib's locks wait on futexes that it does not see: pango loads the font configuration
// on a thread of its own, and every later read of what that thread wrote looks like a race.
// Races with a frame of these libraries are theirs to keep straight; a race between two
// accesses of our own code is still reported.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\n"
         "race:libgobject-2.0.so\n"
         "race:libpango-1.0.so\n"
         "race:libpangoft2-1.0.so\n"
         "race:libpangocairo-1.0.so\n"
         "race:libfontconfig.so\n"
         "race:libcairo.so\n"
         "race:libharfbuzz.so\n"
         "race:libfreetype.so\n";
}

// fontconfig keeps a few hundred bytes of what it parses from its configuration files for the
// life of the process, out of reach of any pointer LeakSanitizer can follow.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
