// Message boxes the component shows (an insert-medium prompt, a rounding
// notice): where the component keeps its own desktop, tvhost answers them on
// the terminal when it is interactive; elsewhere the system shows them.
#pragma once

namespace tvhost {

void AnswerMessageBoxesOnTerminal(void* component);

}  // namespace tvhost
