/*
 * Declares the dialog that ties one CgDesk to the widgets that edit it. The dialog owns the desk;
 * outside code steers it through desk() or methods such as take() and setField(), and listens to
 * changed(). Widgets for an object and for a page sit in two separate structs, each with its own
 * apply method, while save() writes at once and scheduleSave() is the private counterpart that
 * puts it off.
 */
#pragma once

#include "studio/graphics/cgdesk.h"

#include <QDialog>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

class CgCanvas;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class SettingsStore;
class StudioClock;

// The character generator: pages of graphics over Program. The window is the
// designer and on-air desk over a CgDesk, which holds the document and the
// page on air.
class CgWindow : public QDialog
{
    Q_OBJECT
public:
    // In milliseconds, so 400 is 0.4 seconds; public, so code outside the window can time itself
    // by the same figure.
    static constexpr int kSaveDelayMs = 400;

    // The clock is shared and const: the window can keep it alive but not change it through this
    // pointer, and it is null when the caller passes none.
    explicit CgWindow(SettingsStore *settings, QWidget *parent = nullptr,
                      std::shared_ptr<const StudioClock> clock = nullptr);
    ~CgWindow() override;

    // The reference points into m_desk, so it must not be kept beyond the window's life.
    CgDesk &desk() { return *m_desk; }
    // Where installed map packs are, for a Map object's choice of maps.
    void setMapsFolders(std::function<QStringList()> folders) { m_mapsFolders = std::move(folders); }
    CgCanvas *canvas() const { return m_canvas; }

    void newPage(int templateNumber);
    // A second name for newPage: the number goes on unchanged, so a change to newPage changes
    // both.
    void addPage(int templateNumber) { newPage(templateNumber); }
    void addObject(int kind);
    void take();
    void takeOff();
    void setLiveData(const CgFields &live);
    void setField(const QString &name, const QString &value);
    Source overlaySource() const;
    QString runAction(const QString &action, const QJsonObject &arguments);
    QJsonObject remoteState() const;
    // Writes "cg/pages" and "cg/fields" now.
    void save();

signals:
    // Carries no arguments, so a receiver has to read the new state back, for example through
    // desk() or remoteState().
    void changed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void buildObjectTab(QTabWidget *tabs);
    void buildPageTab(QTabWidget *tabs);
    void buildDataTab(QTabWidget *tabs);
    void scheduleSave();
    void rebuildStrip();
    void redrawThumbnails();
    void rebuildLayers();
    void refreshLayerKeys();
    void rebuildFields();
    void showPage(int index);
    void loadEditors();
    void applyEditors();
    void applyPageEditors();
    void updateStatus();
    // The pointer to member picks which colour of a CgObject is meant, so one method can serve
    // several colour buttons.
    void pickColor(QPushButton *button, const QString &title, QColor CgObject::*field);
    void showColor(QPushButton *button, const QColor &color);
    QImage thumbnail(const CgPage &page) const;

    SettingsStore *m_settings = nullptr;
    // Members are destroyed before QDialog's base destructor deletes the remaining child widgets,
    // so the destructor of such a child must not use the desk.
    std::unique_ptr<CgDesk> m_desk;
    // Empty until setMapsFolders() is called; calling an empty std::function throws, so test it
    // first.
    std::function<QStringList()> m_mapsFolders;
    bool m_loading = false;
    bool m_unsaved = false;
    QString m_loadedFamily; // the font combo's family as loaded, so a fallback family is not written back
    QTimer *m_saveTimer = nullptr;
    QTimer *m_tickTimer = nullptr;

    QListWidget *m_strip = nullptr;
    QListWidget *m_layers = nullptr;
    CgCanvas *m_canvas = nullptr;
    QPushButton *m_take = nullptr;
    QPushButton *m_off = nullptr;
    QLabel *m_status = nullptr;

    // Plain pointers, null until assigned; the struct deletes none of its widgets.
    struct ObjectEditors
    {
        QLabel *hint = nullptr;
        QGroupBox *place = nullptr, *color = nullptr, *shape = nullptr, *words = nullptr, *picture = nullptr,
                  *chart = nullptr, *map = nullptr, *timer = nullptr, *motion = nullptr;
        QLineEdit *name = nullptr;
        QSpinBox *x = nullptr, *y = nullptr, *w = nullptr, *h = nullptr, *rot = nullptr, *op = nullptr;
        QCheckBox *locked = nullptr, *flipH = nullptr, *flipV = nullptr;
        QPushButton *fill = nullptr, *fill2 = nullptr, *stroke = nullptr, *shadowColor = nullptr, *chartInk = nullptr,
                    *mapInk = nullptr;
        QCheckBox *grad = nullptr, *shadow = nullptr;
        QSpinBox *gradAngle = nullptr, *shadowD = nullptr, *shadowS = nullptr, *corner = nullptr, *points = nullptr;
        // The only number editor here that takes fractions; the QSpinBox ones hold whole numbers.
        QDoubleSpinBox *strokeW = nullptr;
        QPlainTextEdit *text = nullptr;
        QToolButton *insertField = nullptr;
        QComboBox *clock = nullptr;
        QFontComboBox *font = nullptr;
        QSpinBox *size = nullptr;
        QCheckBox *bold = nullptr, *italic = nullptr, *caps = nullptr;
        QComboBox *align = nullptr;
        QLineEdit *path = nullptr;
        QComboBox *chartKind = nullptr, *mapName = nullptr;
        QCheckBox *zoom = nullptr;
        QSpinBox *minutes = nullptr, *seconds = nullptr;
        QCheckBox *down = nullptr;
        QComboBox *motionKind = nullptr;
        QSpinBox *speed = nullptr;
    } m_ed;

    struct PageEditors
    {
        QComboBox *entrance = nullptr;
        QSpinBox *entranceMs = nullptr;
        QCheckBox *cascade = nullptr;
        QSpinBox *autoOff = nullptr, *dim = nullptr;
        QCheckBox *ar = nullptr;
        QSpinBox *tilt = nullptr, *turn = nullptr, *arX = nullptr, *arY = nullptr, *arSize = nullptr;
    } m_pe;

    QTableWidget *m_fieldTable = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_deleteField = nullptr;
};
