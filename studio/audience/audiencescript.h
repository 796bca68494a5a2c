#pragma once

#include <QList>
#include <QString>

#include <functional>

class AudienceHub;

// What the steps reach besides the hub; unset members are skipped.
struct AudienceStepHooks
{
    std::function<void()> connectAll;
    std::function<void(const QString &entry)> addDonationLink;
    std::function<void()> testDonation;
    std::function<void(int index)> refreshSource; // a live-data source, counted from 0
};

// One timed step of a scripted audience run: "command@ms", where command is
// "connect", "page", "page-off", "poll=Question|A|B…", "close", "zero",
// "air=comment:N|chat|poll|join|off", "look=L,P,E", "donation-link=TEXT",
// "test-donation" or "refresh=N" (live-data source N, from 0).
struct AudienceStep
{
    int atMs = 0;
    QString command;
    QString argument;

    // Steps separated by ";"; false with why for a step that is not one of the above.
    static bool parseScript(const QString &text, QList<AudienceStep> *steps, QString *why);
    // Runs the step on the hub; "connect" runs connectAll.
    void run(AudienceHub &hub, const std::function<void()> &connectAll) const;
    void run(AudienceHub &hub, const AudienceStepHooks &hooks) const;
};
