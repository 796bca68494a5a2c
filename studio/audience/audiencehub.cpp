#include "studio/audience/audiencehub.h"

AudienceHub::AudienceHub(Database *, QObject *parent)
    : QObject(parent)
{
    m_overlay.visible = false;
}

void AudienceHub::setOverlaySource(const Source &source, int mode)
{
    m_overlay = source;
    m_onAirMode = source.visible ? mode : 0;
    emit airChanged();
}

void AudienceHub::addComment(int platform, const QString &author, const QString &text)
{
    const QString who = author.simplified();
    m_comments.append({platform, who.isEmpty() ? tr("Guest") : who, text.simplified()});
}

void AudienceHub::openPoll(const QString &question, const QStringList &options)
{
    m_pollQuestion = question;
    m_pollOptions = options;
    m_pollVotes = QList<int>(options.size(), 0);
    m_voters.clear();
    m_pollOpen = true;
}

void AudienceHub::vote(int option, const QString &voter)
{
    if (!m_pollOpen || option < 0 || option >= m_pollOptions.size() || m_voters.contains(voter))
        return;
    m_voters.insert(voter);
    m_pollVotes.resize(m_pollOptions.size());
    ++m_pollVotes[option];
}

void AudienceHub::setAir(int mode, int index)
{
    m_airMode = mode;
    m_airIndex = index;
}

CgPage AudienceHub::chatPage(const QList<AudienceComment> &comments, int, int place, int entrance)
{
    // The place's own entrance: from the left on the left, from below in the centre, from the right on the right.
    static const int kPlaceEntrance[] = {3, 2, 6, 3, 6, 3, 6};
    CgPage page;
    page.name = comments.size() < 2 ? tr("Comment") : tr("Chat");
    page.entranceMs = 420;
    page.cascade = false;
    page.together = true;
    page.entrance = entrance >= 0 ? entrance : kPlaceEntrance[qBound(0, place, 6)];
    return page;
}
