// Message boxes of the component's desktop, asked on the terminal: the text,
// then the box's buttons as initials to type. End of input answers Cancel.
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "message_box.h"
#include "text.h"
#include "tvstd/host_desktop.h"

namespace tvhost {
namespace {

struct Button {
  char key;
  const char* label;
  int id;
};

// Buttons by the type's low four bits, as the system lays them out.
const Button kButtons[][3] = {
    {{'o', "OK", 1}},
    {{'o', "OK", 1}, {'c', "Cancel", 2}},
    {{'a', "Abort", 3}, {'r', "Retry", 4}, {'i', "Ignore", 5}},
    {{'y', "Yes", 6}, {'n', "No", 7}, {'c', "Cancel", 2}},
    {{'y', "Yes", 6}, {'n', "No", 7}},
    {{'r', "Retry", 4}, {'c', "Cancel", 2}},
};

int TVSTD_CALL Ask(const char* text, const char* caption, uint32_t type) {
  const unsigned kind = (type & 0xF) < 6 ? type & 0xF : 0;
  const Button* buttons = kButtons[kind];
  std::fprintf(stderr, "\n[%s] %s\n", Cp1252ToUtf8(caption ? caption : "").c_str(),
               Cp1252ToUtf8(text ? text : "").c_str());
  for (;;) {
    for (int i = 0; i < 3 && buttons[i].label; ++i)
      std::fprintf(stderr, "%s(%c) %s", i ? "  " : "", buttons[i].key, buttons[i].label);
    std::fprintf(stderr, "? ");
    std::fflush(stderr);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return 2;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    for (int i = 0; i < 3 && buttons[i].label; ++i)
      if (buttons[i].key == c) return buttons[i].id;
    if (kind == 0 && (c == '\n' || c == '\r')) return 1;
  }
}

}  // namespace

void AnswerMessageBoxesOnTerminal(void* component) {
  if (!component) return;
  auto set = reinterpret_cast<TvHostSetMessageBoxAnswererFn>(
      dlsym(component, TVSTD_HOST_SET_MESSAGE_BOX_ANSWERER));
  if (set) set(Ask);
}

}  // namespace tvhost
