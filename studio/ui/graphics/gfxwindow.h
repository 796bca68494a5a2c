#pragma once

#include "studio/engine/gfx/gfxsections.h"
#include "studio/model/scene.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <memory>

class Database;
class GfxPreview;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class StudioClock;
class StudioContext;

// The thumbnail of an item in the design lists.
QIcon gfxItemIcon(const GfxItem &item);

// GFX templates and the scoreboard: section tabs of designs, the editor of
// the shown design, its preview and what every section has on air.
class GfxWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 400;

    explicit GfxWindow(Database *database, QWidget *parent = nullptr);
    ~GfxWindow() override;

    // The clock of the on-air stays, the preview loop and the sport clocks.
    void setContext(std::shared_ptr<const StudioContext> context);

    // -- designs --
    int currentType() const { return m_currentType; }
    void showType(int type);
    // Other parts of the studio: a valid extended type as it is, anything
    // else held within the basic types.
    void selectType(int type);
    // The stored item of a type (its defaults inserted first).
    GfxItem &storedItem(int type);
    const GfxItemStore &items() const { return m_items; }
    void ensureIcons(int section);
    bool iconsDone(int section) const { return gfxIsSection(section) && m_iconsDone[size_t(section)]; }

    // -- on air --
    // A type that is not a valid type changes nothing.
    void takeItem(int type);
    // A number that is not a section changes nothing.
    void takeOff(int section);
    void allOff();
    bool anyOnAir() const { return m_air.anyOnAir(); }
    bool isOnAir(int section) const { return m_air.isOnAir(section); }
    bool wasTaken(int section) const { return m_air.wasTaken(section); }
    const GfxItem &onAirItem(int section) const { return m_air.item(section); }
    // Takes the shown type, or takes its section off when it is the one on air.
    void toggleChosen();
    void toggleCurrent() { toggleChosen(); }
    // The same rule for any type (the quick keys).
    void toggleType(int type);
    void takeItemWithTexts(int type, const QString &text1, const QString &text2, const QString &text3);
    Source overlaySource(int section) const;
    void refreshOnAirDisplay();
    // Takes off what is due now; the leave timer calls it.
    void leaveDue();

    // -- stored items --
    // Saves "gfx/items" kSaveDelayMs after the last call, in one write.
    void saveItems();
    // Writes a pending save now.
    void flushItems();
    bool savePending() const;

    // -- editor --
    void loadEditor();
    void applyEditor();
    void setFieldText(int field, const QString &text);
    void setText(int field, const QString &text) { setFieldText(field, text); }
    GfxFieldEditor fieldEditorOf(int field) const;

    // -- sport --
    int sportFamily() const { return m_sportFamily; }
    void setSportFamily(int family);
    void addScore(int side, int delta);
    void sportClock(int action);
    void clockCommand(int action) { sportClock(action); }
    void setSportLogo(int side, const QString &path);
    void setTeamLogo(int side, const QString &path) { setSportLogo(side, path); }

signals:
    void changed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildLayout();
    QWidget *buildEditorForm();
    void tabChanged(int index);
    void designChosen(int section, int type);
    void setIconOf(int type);
    void armLeaveTimer();
    void fillStructuredEditor(int field);
    void commitStructuredEditor(int field);
    void pickColor(bool second);
    qint64 epochNow() const;
    qint64 steadyNow() const;

    Database *m_database = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    GfxItemStore m_items;
    GfxOnAir m_air;
    int m_currentType = 17;
    int m_sportFamily = 0;
    bool m_loading = false;
    bool m_committing = false;
    bool m_unsaved = false;
    std::array<bool, kGfxSectionCount> m_iconsDone{};

    QTabWidget *m_tabs = nullptr;
    std::array<QListWidget *, kGfxSectionCount> m_designLists{};
    QList<QPushButton *> m_familyButtons;
    GfxPreview *m_preview = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_cutNote = nullptr;
    std::array<QLabel *, 3> m_fieldLabels{};
    std::array<QLineEdit *, 3> m_fieldEdits{};
    std::array<QWidget *, 3> m_partsBoxes{};
    std::array<std::array<QLineEdit *, 3>, 3> m_partEdits{};
    std::array<QWidget *, 3> m_tableBoxes{};
    std::array<QTableWidget *, 3> m_tables{};
    std::array<GfxFieldEditor, 3> m_fieldEditors{};
    QPushButton *m_accentButton = nullptr;
    QPushButton *m_color2Button = nullptr;
    QPushButton *m_defaultsButton = nullptr; // greyed while the graphic is as it comes
    QLabel *m_staysLabel = nullptr;
    QSpinBox *m_staysSpin = nullptr;
    QLabel *m_animationLabel = nullptr;
    QComboBox *m_entranceCombo = nullptr;
    QComboBox *m_exitCombo = nullptr;
    QWidget *m_scoreBox = nullptr;
    QWidget *m_logoBox = nullptr;
    QList<QPushButton *> m_clockButtons;
    QPushButton *m_onAirButton = nullptr;
    std::array<QLabel *, kGfxSectionCount> m_statusLabels{};
    std::array<QPushButton *, kGfxSectionCount> m_takeOffButtons{};
    QTimer *m_leaveTimer = nullptr;
    QTimer *m_saveTimer = nullptr;
};
