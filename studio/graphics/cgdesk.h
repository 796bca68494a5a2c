#pragma once

#include "studio/graphics/cgpage.h"
#include "studio/model/scene.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

class SettingsStore;
class StudioClock;

// An unattended run's CG take: a page from a template, taken some seconds
// into the run and, when asked, taken off some seconds after the take.
struct CgTakePlan
{
    int templateNumber = -1; // -1: no take
    double takeAtSeconds = 0;
    double offAfterSeconds = -1; // below 0: stays on
};

// "N" or "N@s" (a template of 0 to 20, s seconds from 0); false with why.
bool parseCgTake(const QString &text, CgTakePlan *plan, QString *why);
// "s", seconds after the take, 0 or more; false with why.
bool parseCgOffAfter(const QString &text, CgTakePlan *plan, QString *why);

// The document and on-air state of the character generator: its pages, the
// shown page and object, its own fields and live data, and the copy of the
// page on air. The CG window is one client; scripted runs and remote panels
// use the same operations. Everything runs on the GUI thread.
class CgDesk : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kOverlayId = -40;
    static constexpr int kTickMs = 200;

    explicit CgDesk(std::shared_ptr<const StudioClock> clock, QObject *parent = nullptr);

    qint64 now() const;

    // -- document --
    const QList<CgPage> &pages() const { return m_pages; }
    int current() const { return m_current; }
    void setCurrent(int index);
    const CgPage *shownPage() const;
    // The shown page for the sheet, which edits its objects in place and
    // then reports with objectChanged(); valid until the page list changes.
    CgPage *editablePage() { return m_current >= 0 ? &m_pages[m_current] : nullptr; }
    void objectChanged() { objectEdited(); }
    int selected() const { return m_selected; }
    void setSelected(int index);
    const CgFields &fields() const { return m_fields; }

    void newPage(int templateNumber);
    void duplicatePage();
    void renamePage(const QString &name);
    void deletePage();
    void addObject(const CgObject &object);
    void duplicateObject();
    void deleteObject();
    void moveLayer(int step);
    // Replaces the selected object (editors, canvas moves).
    void editObject(const CgObject &object);
    void setObjectVisible(int index, bool visible);
    bool newField(const QString &answer);
    void deleteField(const QString &name);
    void editField(const QString &name, const QString &value);

    void load(const SettingsStore &settings);
    void save(SettingsStore &settings) const;

    // -- on air --
    void take();
    void takeOff();
    void tick();
    void setLiveData(const CgFields &live);
    void setField(const QString &name, const QString &value);
    QString runAction(const QString &action, const QJsonObject &arguments);
    QJsonObject remoteState() const;
    Source overlaySource() const;
    CgFields mergedFields() const;
    bool onAir() const { return m_onAir; }
    bool showing() const { return m_onAir && m_onAirPage.takenAt >= 1 && m_onAirPage.offAt == 0; }
    int onAirIndex() const { return m_onAirIndex; }
    const CgPage &onAirPage() const { return m_onAirPage; }
    QString statusText() const;
    // Runs the plan at a moment of the run (ms since its start): the page is
    // made and taken once, then taken off when its time has come.
    void follow(const CgTakePlan &plan, qint64 runMs);

signals:
    // TAKE, OFF, the end of the leave and every refresh of the copy on air.
    void changed();
    // Something to store: the owner saves 400 ms after the last of these.
    void edited();
    // Pages, their order or names, or what is on air changed.
    void pagesChanged();
    void fieldsChanged();
    // A field's value changed while the fields stay the same (typed in the
    // table, or live data): the pages read differently.
    void fieldValuesChanged();

private:
    void objectEdited();
    void refreshOnAir();
    void insertPage(const CgPage &page, int at);

    std::shared_ptr<const StudioClock> m_clock;
    QList<CgPage> m_pages;
    int m_current = -1;
    int m_selected = -1;
    CgFields m_fields;
    CgFields m_live;
    CgPage m_onAirPage;
    int m_onAirIndex = -1;
    bool m_onAir = false;
    bool m_planTaken = false;
    bool m_planOff = false;
};

QString cgFieldLabel(const QString &name);
// The layers list text of an object: "name · kind", the name cut to 40.
QString cgLayerText(const CgObject &object);
// Registers the drawing of kind-20 layers: the page JSON of the layer at the
// frame's moment, one reading of the clock per frame and thread.
void registerCgPageKind(std::shared_ptr<const StudioClock> clock);
