#pragma once

#include <QStringList>

// The timecode coders checked against each other at 25, 24, 29.97 and 30
// frames a second: three seconds across 10:01:00 made at a low level with a
// fixed disturbance, then read back. One line a rate:
// "25 fps: made 75, read 75, first 10:00:59:20, last 10:01:02:19, rate 25".
QStringList ltcSelfTest();
