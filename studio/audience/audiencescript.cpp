/*
 * Turns a semicolon-separated script into timed steps and carries them out on an AudienceHub.
 * Parsing checks command and argument together, so running a parsed step converts its numbers
 * without checking again. The time of a step is stored but not acted on here: run() acts at once
 * and leaves the timing to its caller. Steps that reach beyond the hub go through hooks.
 */
#include "studio/audience/audiencescript.h"

#include "common/logevent.h"
#include "studio/audience/audiencehub.h"

#include <QStringList>

namespace {

const QStringList kPlain{QStringLiteral("connect"), QStringLiteral("page"), QStringLiteral("page-off"),
                         QStringLiteral("close"),   QStringLiteral("zero"), QStringLiteral("test-donation")};
// The position in this list is the number run() passes to setAir(), from 0 for "off" to 4 for
// "chat", so reordering it changes what goes on air.
const QStringList kAirModes{QStringLiteral("off"), QStringLiteral("comment"), QStringLiteral("poll"),
                            QStringLiteral("join"), QStringLiteral("chat")};

bool validArgument(const QString &command, const QString &argument)
{
    if (command == QLatin1String("poll") || command == QLatin1String("donation-link"))
        return !argument.trimmed().isEmpty();
    if (command == QLatin1String("refresh")) {
        bool ok = false;
        // A failed toInt() yields 0, which passes the range test, so ok has to be read after the
        // call.
        return argument.toInt(&ok) >= 0 && ok;
    }
    if (command == QLatin1String("air")) {
        const QString mode = argument.section(QLatin1Char(':'), 0, 0);
        if (mode == QLatin1String("comment")) {
            bool ok = false;
            argument.section(QLatin1Char(':'), 1).toInt(&ok);
            return ok;
        }
        return kAirModes.contains(mode) && !argument.contains(QLatin1Char(':'));
    }
    if (command == QLatin1String("look")) {
        const QStringList parts = argument.split(QLatin1Char(','));
        bool ok = parts.size() == 3;
        // Once a part fails the rest are not converted, because a later good number would set ok
        // back to true: "1,x,3" must stay refused.
        for (const QString &p : parts)
            if (ok)
                p.toInt(&ok);
        return ok;
    }
    return false;
}

} // namespace

bool AudienceStep::parseScript(const QString &text, QList<AudienceStep> *steps, QString *why)
{
    steps->clear();
    for (const QString &raw : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        // The last "@" splits off the time, so an argument may contain one itself. In
        // "look=1,2,3@1500" the time is 1500, the command "look" and the argument "1,2,3". Without
        // "@", or with nothing before it, ok stays false and the step is refused.
        const qsizetype at = item.lastIndexOf(QLatin1Char('@'));
        bool ok = false;
        AudienceStep step;
        step.atMs = at > 0 ? item.mid(at + 1).toInt(&ok) : 0;
        const QString body = item.left(at);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        step.command = eq < 0 ? body : body.left(eq);
        step.argument = eq < 0 ? QString() : body.mid(eq + 1);
        const bool known = eq < 0 ? kPlain.contains(step.command) : validArgument(step.command, step.argument);
        if (!ok || step.atMs < 0 || !known) {
            if (why)
                *why = QStringLiteral("Not an audience step: %1").arg(item);
            // Steps parsed before the bad one stay in the list, so a caller has to go by the
            // return value.
            return false;
        }
        steps->append(step);
    }
    return true;
}

void AudienceStep::run(AudienceHub &hub, const std::function<void()> &connectAll) const
{
    AudienceStepHooks hooks;
    hooks.connectAll = connectAll;
    run(hub, hooks);
}

void AudienceStep::run(AudienceHub &hub, const AudienceStepHooks &hooks) const
{
    if (command == QLatin1String("connect")) {
        if (hooks.connectAll)
            hooks.connectAll();
    } else if (command == QLatin1String("donation-link")) {
        if (hooks.addDonationLink)
            hooks.addDonationLink(argument);
    } else if (command == QLatin1String("refresh")) {
        if (hooks.refreshSource)
            hooks.refreshSource(argument.toInt());
    } else if (command == QLatin1String("test-donation")) {
        if (hooks.testDonation)
            hooks.testDonation();
    } else if (command == QLatin1String("page")) {
        if (hub.startAudiencePage())
            logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Page address: ") + hub.pageAddress());
    } else if (command == QLatin1String("page-off")) {
        hub.stopAudiencePage();
    } else if (command == QLatin1String("poll")) {
        const QStringList parts = argument.split(QLatin1Char('|'));
        hub.openPoll(parts.value(0), parts.mid(1));
    } else if (command == QLatin1String("close")) {
        hub.closePoll();
    } else if (command == QLatin1String("zero")) {
        hub.resetVotes();
    } else if (command == QLatin1String("air")) {
        const QString mode = argument.section(QLatin1Char(':'), 0, 0);
        // Modes without a number have nothing after a colon, so toInt() gives 0 for them.
        hub.setAir(int(kAirModes.indexOf(mode)), argument.section(QLatin1Char(':'), 1).toInt());
    } else if (command == QLatin1String("look")) {
        const QStringList parts = argument.split(QLatin1Char(','));
        // at() needs three parts, which validArgument() has ensured for parsed steps.
        hub.setLook(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
    }
}
