#pragma once

#include <QString>

// Stream keys, passphrases, stream ids, passwords and every other query value
// but the transport settings, taken out of what the programs show and write:
// each becomes "***". Values masked before ("****") stay as they are.

// One address.
QString redactedAddress(const QString &address);
// Every word of a text that looks like an address ("scheme://..."), the rest as it is.
QString redactedText(const QString &text);
