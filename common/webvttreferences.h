#pragma once

#include <QString>

// The character references a WebVTT cue's text may hold, "&amp;", "&lt;",
// "&gt;", "&lrm;", "&rlm;", "&nbsp;" (shown as a plain space) and numeric
// ones such as "&#8206;" or "&#x200F;", decoded in one pass: a decoded "&"
// never starts another reference. Anything else is left as it stands.
QString decodeWebVttReferences(const QString &text);
