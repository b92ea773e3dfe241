#pragma once
// The form in which the launchers hand their embedded scripts to Windows
// PowerShell 5: UTF-16LE with a byte-order mark and CR LF line ends. In that
// form PowerShell never guesses the encoding, so Persian text arrives intact
// whatever the machine's code page is.
#include <string>
#include <string_view>

namespace nivra {

// Every LF and every CR LF becomes exactly one CR LF; a lone CR stays.
std::string crlf(std::string_view text);
// FF FE, then the text as UTF-16LE units (invalid UTF-8 bytes as U+FFFD,
// astral characters as surrogate pairs), with no terminating zero.
std::string toUTF16LE(std::string_view text);
// The staged file's bytes: one leading UTF-8 byte-order mark dropped (a
// second one stays, as U+FEFF), then crlf and toUTF16LE.
std::string stagedScript(std::string_view embedded);

}  // namespace nivra
