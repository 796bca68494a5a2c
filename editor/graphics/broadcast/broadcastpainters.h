#pragma once

#include <QString>

// The painters of the 24 kinds, one group a file; each draws one frame from
// the context alone. Used by drawBroadcast and the tests.
namespace editor {

struct BroadcastCtx;

double broadcastEaseInOut(double x);

void paintNameStrap(const BroadcastCtx &c);
void paintLiveBug(const BroadcastCtx &c);
void paintScoreBug(const BroadcastCtx &c);
void paintBrandingBug(const BroadcastCtx &c);
// The score line's clock: ">mm:ss" runs on by whole seconds; other text stays.
QString scoreClock(const QString &text, double seconds);
// "clock 19:00" (and its Armenian and Russian words) as a running time of day.
QString brandingClock(const QString &text, double seconds);

void paintBreakingBanner(const BroadcastCtx &c);
void paintNewsTicker(const BroadcastCtx &c);
void paintAnimatedHeadlines(const BroadcastCtx &c);

void paintNewsBumper(const BroadcastCtx &c);
void paintSegmentCard(const BroadcastCtx &c);
void paintQuoteCard(const BroadcastCtx &c);
void paintProgrammeTitle(const BroadcastCtx &c);

void paintOnAirCountdown(const BroadcastCtx &c);
// The clock text of the countdown and its whole seconds left, -1 for the
// total when line 2 gives no time.
QString onAirClockText(const BroadcastCtx &c, double *total = nullptr);

void paintNewsOpener(const BroadcastCtx &c);
void paintNewsCloser(const BroadcastCtx &c);

void paintCountdownLeader(const BroadcastCtx &c);
void paintCommercialSlate(const BroadcastCtx &c);
void paintColourBars(const BroadcastCtx &c);
void paintPlaceholder(const BroadcastCtx &c);
// The x of bar edge i (0..8) of the colour bars on a picture that wide.
int colourBarEdge(int i, double width);

void paintWeatherMap(const BroadcastCtx &c);
int weatherSkyKind(const QString &text);

void paintElectionResults(const BroadcastCtx &c);
void paintMarkets(const BroadcastCtx &c);
// A party figure as the board reads it: "%" dropped, "," as ".", a colour
// taken out; not a finite number reads 0.
double electionValue(QString value, QColor *colour = nullptr);

void paintFullScreenGraphic(const BroadcastCtx &c);
void paintAnimatedLogo(const BroadcastCtx &c);
void paintEndCredits(const BroadcastCtx &c);

} // namespace editor
