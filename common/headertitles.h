#pragma once

class QHeaderView;

// Each section of the header at least as wide as its title, so a longer
// translation is never cut: a section the user or the program sizes is widened to it, and
// one that fits its contents or stretches counts the title whole. Called
// once the header's titles and section sizes are set.
void keepHeaderTitlesWhole(QHeaderView *header);
