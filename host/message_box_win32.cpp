// On Windows the component's message boxes are the system's own.
#include "message_box.h"

namespace tvhost {

void AnswerMessageBoxesOnTerminal(void*) {}

}  // namespace tvhost
