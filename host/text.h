// Text helpers of the host: the component speaks Windows-1252, scripts and the
// terminal speak UTF-8; names are matched on a folded form.
#pragma once

#include <string>
#include <string_view>

namespace tvhost {

// UTF-8 to Windows-1252. Characters the code page lacks become '?'; bytes that
// are not valid UTF-8 are taken as they are (a script saved in the code page
// itself still works).
std::string Utf8ToCp1252(std::string_view utf8);
// Windows-1252 to UTF-8. The five unassigned bytes map to the control
// characters of the same value, so every byte string survives the round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// The key under which names are matched: letters lowered, accents dropped
// ("NuméroDeSemaine" and "numerodesemaine" give the same key).
std::string FoldName(std::string_view utf8);

// s without the white space around it.
std::string_view TrimSpace(std::string_view s);

}  // namespace tvhost
